// orvane-setup: installs, upgrades, repairs, starts or removes the client without windows.
#include "cli/SetupMain.h"
#include "platform/Console.h"

int main(int argc, char** argv) { return SetupMain(platform::CommandLineArguments(argc, argv)); }
