#include "cli/SetupArguments.h"

#include <utility>

#include "support/TextUtil.h"

namespace {

const std::pair<const wchar_t*, SetupCommand> kCommands[] = {
    {L"check", SetupCommand::Check},         {L"install", SetupCommand::Install},
    {L"upgrade", SetupCommand::Upgrade},     {L"repair", SetupCommand::Repair},
    {L"uninstall", SetupCommand::Uninstall}, {L"start", SetupCommand::Start},
};

bool FindCommand(const std::wstring& word, SetupCommand* command) {
    for (const auto& [name, value] : kCommands) {
        if (word == name) {
            *command = value;
            return true;
        }
    }
    return false;
}

std::string Quoted(const std::wstring& text) {
    std::string utf8 = WideToUtf8(text);
    // push_back rather than = "?": GCC 12 at -O3 takes the assignment for an overlapping
    // copy (a false -Wrestrict).
    if (utf8.empty() && !text.empty()) utf8.push_back('?');
    return "'" + utf8 + "'";
}

// Options that make no sense with the command are refused, so a typing slip in a script
// does not pass unnoticed.
bool CheckCombination(const SetupArguments& a, std::string* error) {
    if (a.hasDir && a.command != SetupCommand::Install) {
        *error = std::string("--dir applies to install only, not to ") + SetupCommandName(a.command);
        return false;
    }
    if (a.force && a.command != SetupCommand::Install) {
        *error = std::string("--force applies to install only, not to ") + SetupCommandName(a.command);
        return false;
    }
    const bool runsJob = a.command == SetupCommand::Install || a.command == SetupCommand::Upgrade ||
                         a.command == SetupCommand::Repair;
    if (a.noStart && !runsJob) {
        *error = std::string("--no-start applies to install, upgrade and repair, not to ") +
                 SetupCommandName(a.command);
        return false;
    }
    return true;
}

}  // namespace

bool ParseSetupArguments(const std::vector<std::wstring>& args, SetupArguments* out, std::string* error) {
    SetupArguments parsed;
    bool commandSeen = false;
    for (const std::wstring& arg : args) {
        if (arg == L"--help" || arg == L"-h") {
            *out = SetupArguments{};
            out->help = true;
            return true;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--quiet" || arg == L"-q") {
            parsed.quiet = true;
        } else if (arg == L"--json") {
            parsed.json = true;
        } else if (arg == L"--no-start") {
            parsed.noStart = true;
        } else if (arg == L"--force") {
            parsed.force = true;
        } else if (arg == L"--dir" || arg.starts_with(L"--dir=")) {
            if (parsed.hasDir) {
                *error = "--dir given twice";
                return false;
            }
            if (arg == L"--dir") {
                if (i + 1 >= args.size()) {
                    *error = "--dir needs a directory";
                    return false;
                }
                parsed.dir = args[++i];
            } else {
                parsed.dir = arg.substr(6);
            }
            parsed.hasDir = true;
        } else if (arg.starts_with(L"-") && arg.size() > 1) {
            *error = "unknown option " + Quoted(arg);
            return false;
        } else if (SetupCommand command; FindCommand(arg, &command)) {
            if (commandSeen) {
                *error = "more than one command: " + Quoted(arg);
                return false;
            }
            parsed.command = command;
            commandSeen = true;
        } else {
            *error = "unknown command " + Quoted(arg);
            return false;
        }
    }
    if (!CheckCombination(parsed, error)) return false;
    *out = std::move(parsed);
    return true;
}

const char* SetupCommandName(SetupCommand command) {
    switch (command) {
        case SetupCommand::Check: return "check";
        case SetupCommand::Install: return "install";
        case SetupCommand::Upgrade: return "upgrade";
        case SetupCommand::Repair: return "repair";
        case SetupCommand::Uninstall: return "uninstall";
        case SetupCommand::Start: return "start";
    }
    return "install";
}

std::string SetupUsage() {
    return "usage: orvane-setup [check|install|upgrade|repair|uninstall|start] [options]\n"
           "\n"
           "  check       ask the install service and say what a run would do\n"
           "  install     install the client (the default); with an installation present,\n"
           "              do what the installer would offer: upgrade it, or start it when current\n"
           "  upgrade     replace an installed client that is older than the service's\n"
           "  repair      install the current client again over the registered installation\n"
           "  uninstall   end the client and hand over to its own uninstaller\n"
           "  start       start the installed client when it is current\n"
           "\n"
           "  --dir DIR   install directory (install only; default: the fixed drive with the\n"
           "              most free space, \\Program Files\\...)\n"
           "  --force     install even into a directory that holds other files and no\n"
           "              installation of the client, or onto a network drive\n"
           "  --no-start  do not start the client after install, upgrade or repair\n"
           "  --quiet     plain progress lines instead of a progress bar\n"
           "  --json      print one JSON object with the outcome on standard output\n"
           "  --help      this text\n"
           "\n"
           "Exit codes: 0 success, 2 bad arguments, 3 network error, 4 environment error,\n"
           "5 download failed, 6 CRC check failed, 7 extraction failed, 8 a process could not\n"
           "be ended, 9 uninstaller missing, 10 refused by the installation's state,\n"
           "11 another installer is running, 12 the client could not be started,\n"
           "13 the installation could not be written (directory, configuration, registry).\n";
}
