#pragma once
// What one run of orvane-setup came to, for the closing summary and for --json.
#include <string>
#include <vector>

#include "cli/SetupArguments.h"
#include "cli/SetupExit.h"

struct SetupOutcome {
    SetupCommand command = SetupCommand::Install;
    SetupExit exit = SetupExit::Success;
    bool commandKnown = true;      // false when the arguments failed before naming one
    std::string reason = "ok";     // a stable code of how the run ended (README)
    std::wstring message;          // the failure's own text, or why the command was refused
    std::wstring cause;            // what lay behind a failure, in plain words; may be empty
    int installType = -1;          // the probe's code; -1 while not probed
    std::wstring serviceVersion;   // the package the install service announced
    std::wstring installedVersion; // the registered installation's, when there is one
    std::wstring installDir;
    std::wstring clientExe;
    bool jobDone = false;          // an install, upgrade or repair job ran to its end
    bool clientStarted = false;
    bool uninstallerStarted = false;
    std::wstring standalonePackage;  // offered instead of opening it in a browser
    std::wstring logFile;            // the day log (a real path)
    std::vector<std::wstring> messageBoxes;  // "caption: text" of boxes shown meanwhile
};

// "CHECK_INSTALL" and the like; "none" for -1, "unknown" for other numbers.
const char* InstallTypeName(int installType);

// One JSON object (UTF-8, one line, ending in a line break).
std::string OutcomeJson(const SetupOutcome& outcome);
