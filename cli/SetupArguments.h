#pragma once
// The command line of orvane-setup:
//   orvane-setup [check|install|upgrade|repair|uninstall|start] [--dir DIR] [--force]
//                [--no-start] [--quiet] [--json] [--log FILE] | --help | --version
#include <string>
#include <vector>

enum class SetupCommand { Check, Install, Upgrade, Repair, Uninstall, Start };

struct SetupArguments {
    SetupCommand command = SetupCommand::Install;  // install when none is named
    bool commandGiven = false;  // a command word was given (else install is the default)
    bool hasDir = false;  // --dir given (its value may be empty: the empty-path check applies)
    std::wstring dir;
    bool quiet = false;    // plain lines even on a terminal
    bool json = false;     // one JSON object with the outcome on standard output
    bool noStart = false;  // leave the client alone after a successful job
    bool force = false;    // install into a non-empty foreign directory or a network drive
    bool hasLog = false;   // --log given: the day log's lines also go to logFile
    std::wstring logFile;  // as given on the command line (a path of the running system)
    bool help = false;
    bool version = false;
};

// false with a one-line reason (English) when the arguments cannot be used; *out then
// holds what was read before the fault (the command among it, when one was named).
// --help or --version anywhere wins over everything else and gives true with only that set.
bool ParseSetupArguments(const std::vector<std::wstring>& args, SetupArguments* out, std::string* error);

// The stable reason code of an error text of ParseSetupArguments ("unknown-option", ...).
const char* ArgumentErrorReason(const std::string& error);

const char* SetupCommandName(SetupCommand command);
// The usage text, ending in a line break.
std::string SetupUsage();
// What --version prints: the version and the service hosts of the build.
std::string SetupVersionText();
