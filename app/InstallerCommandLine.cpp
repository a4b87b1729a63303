/*
 * Separates the program's own options from its arguments and joins the rest back into one command
 * line for the driver, quoted as the system quotes a windowed program's line.
 */
#include "app/InstallerCommandLine.h"

namespace {

// As the system hands the line to a windowed program: arguments separated by blanks, one
// with blanks (or an empty one) in double quotes.
void AppendArgument(std::string& line, const std::string& arg) {
    // The blank goes only between arguments, so the first argument gets no leading blank.
    if (!line.empty()) line += ' ';
    // An empty argument is quoted too, so it stays as "" instead of vanishing; for example
    // ["repair", "a b"] becomes repair "a b".
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + arg + "\"" : arg;
}

}  // namespace

InstallerCommandLine ParseInstallerCommandLine(const std::vector<std::string>& args) {
    InstallerCommandLine parsed;
    // Options may stand anywhere; every other argument keeps its order, and a repeated --help or
    // --verbose just sets its flag again.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            // The other fields are still filled; the caller decides to print the usage and stop.
            parsed.help = true;
        } else if (arg == "--verbose") {
            parsed.verbose = true;
        } else {
            AppendArgument(parsed.commandLine, arg);
        }
    }
    return parsed;
}

// The exit codes and the day log's name repeat what the driver and the log set-up do, so they must
// be changed along with them.
std::string InstallerUsage() {
    return "usage: OrvaneInstaller [repair|uninstall] [--verbose]\n"
           "\n"
           "The installer with its windows: the environment check, then the install options or\n"
           "the prompt, the progress and the completion window.\n"
           "\n"
           "  repair      repair the registered installation\n"
           "  uninstall   hand the registered installation over to its own uninstaller\n"
           "  --verbose   also print the day log's lines on standard output (they name this\n"
           "              machine: addresses, host name)\n"
           "  --help      this text\n"
           "\n"
           "Without a display it runs headless and says so on standard error: nothing is shown,\n"
           "a message box takes its default answer after 10 s and is recorded in dialogs.log\n"
           "(in the system root, ORVANE_ROOT), and a window that waits for a person waits until\n"
           "the installer is stopped (Ctrl-C). orvane-setup installs without windows.\n"
           "\n"
           "The day log is Installer<YYYYMMDD>.log in the user's temporary directory\n"
           "(<ORVANE_ROOT>/drives/c/Users/user/AppData/Local/Temp/ on Linux).\n"
           "Exit code: 0; -1 when COM cannot be initialised; 1 when a window cannot be made.\n";
}
