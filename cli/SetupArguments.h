#pragma once
// The command line of orvane-setup:
//   orvane-setup [check|install|upgrade|repair|uninstall|start] [--dir DIR] [--quiet]
//                [--json] [--no-start] [--force]
#include <string>
#include <vector>

enum class SetupCommand { Check, Install, Upgrade, Repair, Uninstall, Start };

struct SetupArguments {
    SetupCommand command = SetupCommand::Install;  // install when none is named
    bool hasDir = false;  // --dir given (its value may be empty: the empty-path check applies)
    std::wstring dir;
    bool quiet = false;    // plain lines even on a terminal
    bool json = false;     // one JSON object with the outcome on standard output
    bool noStart = false;  // leave the client alone after a successful job
    bool force = false;    // install into a non-empty foreign directory or a network drive
    bool help = false;
};

// false with a one-line reason (English) when the arguments cannot be used. --help
// anywhere wins over everything else and gives true with help set.
bool ParseSetupArguments(const std::vector<std::wstring>& args, SetupArguments* out, std::string* error);

const char* SetupCommandName(SetupCommand command);
// The usage text, ending in a line break.
std::string SetupUsage();
