/*
 * Runs orvane-setup from arguments to exit code. It parses the arguments, answers --help or
 * --version, and opens the --log copy. It then creates the SetupConsole, which takes over output
 * and message boxes. RunSetup fills a SetupOutcome, and that outcome's exit is returned. Argument
 * errors and an unwritable log file are reported before the console exists, directly on standard
 * error.
 */
#include "cli/SetupMain.h"

#include <algorithm>

#include "cli/LogCopy.h"
#include "cli/SetupRun.h"
#include "platform/Console.h"
#include "support/TextUtil.h"

namespace {

int Exit(SetupExit code) { return static_cast<int>(code); }

// One line that says what is wrong and where to look, not the whole usage.
int BadArguments(const std::vector<std::wstring>& args, const SetupArguments& parsed, const std::string& error,
                 const char* reason) {
    platform::WriteConsoleText(platform::StandardStream::Error,
                               "orvane-setup: " + error + "; try 'orvane-setup --help'\n");
    // A script that asked for JSON gets its object also when the rest did not parse.
    if (std::find(args.begin(), args.end(), L"--json") != args.end()) {
        SetupOutcome outcome;
        outcome.command = parsed.command;
        // A parse that failed before any command word leaves commandKnown false, which makes the
        // JSON "command" null.
        outcome.commandKnown = parsed.commandGiven;
        outcome.exit = SetupExit::BadArguments;
        outcome.reason = reason;
        outcome.message = Utf8ToWide(error);
        platform::WriteConsoleText(platform::StandardStream::Output, OutcomeJson(outcome));
    }
    return Exit(SetupExit::BadArguments);
}

}  // namespace

int SetupMain(const std::vector<std::wstring>& args) {
    SetupArguments parsed;
    std::string error;
    if (!ParseSetupArguments(args, &parsed, &error)) {
        return BadArguments(args, parsed, error, ArgumentErrorReason(error));
    }
    if (parsed.help || parsed.version) {
        platform::WriteConsoleText(platform::StandardStream::Output, parsed.help ? SetupUsage() : SetupVersionText());
        return Exit(SetupExit::Success);
    }
    LogCopy logCopy;
    // The log copy is opened before the console so that an unusable path ends as a bad-arguments
    // exit with reason "log-not-writable".
    if (parsed.hasLog && !logCopy.Open(parsed.logFile, &error)) {
        return BadArguments(args, parsed, error, "log-not-writable");
    }
    SetupConsole console(parsed.json, parsed.quiet);
    SetupOutcome outcome;
    RunSetup(parsed, console, &outcome);
    if (parsed.json) {
        // Boxes are collected after RunSetup, so the object lists every box shown during the run.
        outcome.messageBoxes = console.MessageBoxes();
        console.Json(OutcomeJson(outcome));
    }
    return Exit(outcome.exit);
}
