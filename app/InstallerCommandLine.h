#pragma once
// The arguments of the installer program. The system hands a windowed program one command
// line, which the driver reads whole ("repair", "uninstall"); the program's own options are
// taken out of it first.
#include <string>
#include <vector>

struct InstallerCommandLine {
    bool help = false;     // --help, -h: the usage, nothing else
    bool verbose = false;  // --verbose: the day log's lines also on standard output
    std::string commandLine;  // the other arguments for the driver
};

// args: the arguments after the program's name.
InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args);
// The usage text, ending in a line break.
std::string InstallerUsage();
