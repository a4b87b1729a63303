// OrvaneInstaller: the installer as a program. Takes the command line after the program
// name and runs the installer with a backend that can show its windows.
#include <cstdio>
#include <memory>
#include <string>

#include "app/Driver.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace {

// The arguments as one command line, the way the system hands it to a windowed program:
// separated by blanks, an argument with blanks (or an empty one) in double quotes.
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

// This build has no windowed backend yet: the run goes on without showing its windows.
std::unique_ptr<toolkit::Backend> ChooseBackend() {
    std::fprintf(stderr,
                 "OrvaneInstaller: no backend of this build can show windows; running headless "
                 "(nothing is shown, message boxes take their default answer)\n");
    return std::make_unique<toolkit::HeadlessBackend>();
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<toolkit::Backend> backend = ChooseBackend();
    return RunInstaller(JoinCommandLine(argc, argv), *backend);
}
