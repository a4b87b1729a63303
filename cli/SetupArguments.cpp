/*
 * Turns orvane-setup's command line into SetupArguments and supplies the usage and version texts.
 * --help and --version are looked for first and win over everything. Otherwise one pass reads the
 * flags, the two valued options (through TakeValue) and at most one command word, and stops at the
 * first error. CheckCombination then refuses options the chosen command does not take. Error texts
 * are English sentences, and ArgumentErrorReason maps them back to stable codes by matching
 * fragments, so changing a text's wording means checking that its fragment still matches.
 */
#include "cli/SetupArguments.h"

#include <utility>

#include "orvane/BuildConfig.h"
#include "platform/Console.h"
#include "support/TextUtil.h"

namespace {

// Command words are compared exactly and case-sensitively, so "Install" is an unknown command.
const std::pair<const wchar_t*, SetupCommand> kCommands[] = {
    {L"check", SetupCommand::Check},         {L"install", SetupCommand::Install},
    {L"upgrade", SetupCommand::Upgrade},     {L"repair", SetupCommand::Repair},
    {L"uninstall", SetupCommand::Uninstall}, {L"start", SetupCommand::Start},
};

// Linear search of kCommands; on no match *command is left as it was.
bool FindCommand(const std::wstring& word, SetupCommand* command) {
    for (const auto& [name, value] : kCommands) {
        if (word == name) {
            *command = value;
            return true;
        }
    }
    return false;
}

// Wraps an argument in single quotes for an error text; a non-empty argument that converts to an
// empty UTF-8 string is shown as '?' rather than as ''.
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
    // The checks run in this order and only the first failing one is reported: "upgrade --dir X
    // --force" names --dir only.
    if (a.hasDir && a.command != SetupCommand::Install) {
        *error = std::string("--dir applies to install only, not to ") + SetupCommandName(a.command);
        return false;
    }
    if (a.force && a.command != SetupCommand::Install) {
        *error = std::string("--force applies to install only, not to ") + SetupCommandName(a.command);
        return false;
    }
    // The commands that run an install job; --no-start means nothing for check, uninstall or
    // start.
    const bool runsJob = a.command == SetupCommand::Install || a.command == SetupCommand::Upgrade ||
                         a.command == SetupCommand::Repair;
    if (a.noStart && !runsJob) {
        *error = std::string("--no-start applies to install, upgrade and repair, not to ") +
                 SetupCommandName(a.command);
        return false;
    }
    return true;
}

// "--name VALUE" or "--name=VALUE"; false when arg is not the option. A second use or a
// missing value is an error in *error.
bool TakeValue(const std::vector<std::wstring>& args, size_t* i, const wchar_t* name, bool* given,
               std::wstring* value, std::string* error) {
    // The reference is taken before *i may advance to the value's index.
    const std::wstring& arg = args[*i];
    const std::wstring option = name;
    // Only the exact option or the option followed by "=" matches: "--dir=C:\x" matches, while
    // "--directory" and "--dirx" fall through to the unknown-option branch.
    if (arg != option && !arg.starts_with(option + L"=")) return false;
    const std::string shown = WideToUtf8(option);
    // Returns true even after setting *error, so the caller's else-if chain stops. The loop then
    // ends because *error is no longer empty. A repeat is reported before its value is read:
    // "--dir a --dir" gives "given twice", not "needs a directory".
    if (*given) {
        *error = shown + " given twice";
    } else if (arg != option) {
        *value = arg.substr(option.size() + 1);
        *given = true;
    } else if (*i + 1 >= args.size()) {
        *error = shown + (option == L"--dir" ? " needs a directory" : " needs a file");
    } else {
        *value = args[++*i];
        *given = true;
    }
    return true;
}

}  // namespace

// The first scan covers every argument, even ones after a fault and values of options, so "--dir
// --help" prints the usage and "bogus --version" prints the version.
bool ParseSetupArguments(const std::vector<std::wstring>& args, SetupArguments* out, std::string* error) {
    *out = SetupArguments{};
    for (const std::wstring& arg : args) {
        if (arg == L"--help" || arg == L"-h") out->help = true;
        if (arg == L"--version") out->version = true;
    }
    if (out->help || out->version) return true;
    SetupArguments& parsed = *out;
    // *error is cleared because the loop uses a non-empty *error as its stop signal; text left in
    // it by the caller would stop the parse before it starts.
    error->clear();
    for (size_t i = 0; i < args.size() && error->empty(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--quiet" || arg == L"-q") {
            parsed.quiet = true;
        } else if (arg == L"--json") {
            parsed.json = true;
        } else if (arg == L"--no-start") {
            parsed.noStart = true;
        } else if (arg == L"--force") {
            parsed.force = true;
        } else if (TakeValue(args, &i, L"--dir", &parsed.hasDir, &parsed.dir, error) ||
                   TakeValue(args, &i, L"--log", &parsed.hasLog, &parsed.logFile, error)) {
            // The for loop's ++i still runs, so after "--dir X" consumed index i+1 the next
            // argument read is at i+2.
            continue;
        } else if (arg.starts_with(L"-") && arg.size() > 1) {
            *error = "unknown option " + Quoted(arg);
        } else if (SetupCommand command; FindCommand(arg, &command)) {
            if (parsed.commandGiven) {
                *error = "more than one command: " + Quoted(arg);
            } else {
                parsed.command = command;
                parsed.commandGiven = true;
            }
        } else {
            *error = "unknown command " + Quoted(arg);
        }
    }
    // "--log=" passes TakeValue with an empty value and is refused here; the text keeps " needs a
    // " so its reason is missing-value. An empty --dir value is not refused at this point.
    if (error->empty() && parsed.hasLog && parsed.logFile.empty()) *error = "--log needs a file";
    // The combination checks run only after a clean parse, so only one error is ever reported.
    return error->empty() && CheckCombination(parsed, error);
}

// The first fragment found, in table order, wins. " needs a " covers "--dir needs a directory",
// "--log needs a file" and the empty-log text alike; any other text gives "bad-arguments".
const char* ArgumentErrorReason(const std::string& error) {
    const std::pair<const char*, const char*> kinds[] = {
        {"unknown command", "unknown-command"},   {"unknown option", "unknown-option"},
        {"more than one command", "more-than-one-command"}, {" needs a ", "missing-value"},
        {" given twice", "repeated-option"},      {" applies to ", "option-not-for-command"},
    };
    for (const auto& [words, reason] : kinds) {
        if (error.find(words) != std::string::npos) return reason;
    }
    return "bad-arguments";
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
    // Reached only for a value outside the enumerators.
    return "install";
}

// The exit codes listed here follow the numbers of SetupExit.
std::string SetupUsage() {
    return "usage: orvane-setup [check|install|upgrade|repair|uninstall|start] [options]\n"
           "\n"
           "  check       ask the install service and say what a run would do\n"
           "  install     install the client (the default); with an installation present,\n"
           "              do what the installer would offer: upgrade it, or start it when current\n"
           "  upgrade     install the service's version over an installation of another one\n"
           "              (older or newer: the service's version is the one to have)\n"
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
           "  --log FILE  also write the day log's lines to FILE (UTF-8, appended)\n"
           "  --version   the program's version and the services it talks to\n"
           "  --help      this text\n"
           "\n"
           "Exit codes: 0 success, 1 the process could not be prepared, 2 bad arguments or\n"
           "directory, 3 network error, 4 environment error, 5 download failed, 6 CRC check\n"
           "failed, 7 extraction failed, 8 a process could not be ended, 9 uninstaller missing,\n"
           "10 refused by the installation's state, 11 another installer is running, 12 the\n"
           "client could not be started, 13 the installation could not be written (directory,\n"
           "configuration, registry).\n"
           "\n"
           "The day log: Installer<YYYYMMDD>.log in the user's temporary directory; every run\n"
           "prints its path at the end (logFile in --json).\n" +
           platform::EnvironmentHelp();
}

std::string SetupVersionText() {
    // The version and the three service hosts come from build configuration macros.
    return std::string("orvane-setup ") + ORVANE_VERSION + "\ninstall service " + ORVANE_INSTALL_HOST +
           ", downloads from " + ORVANE_DOWNLOAD_HOST + ", reports to " + ORVANE_REPORT_HOST + "\n";
}
