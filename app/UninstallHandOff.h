#pragma once
// The uninstall hand-off: the running client and its browser component are ended, then the
// client's own uninstaller takes over (started hidden with "callbyinstall"; not awaited).
#include <string>

enum class HandOffResult {
    Started,                // the uninstaller was handed to the shell and started
    CloseClientFailed,      // a running client could not be ended
    CloseBrowserFailed,     // a running browser component could not be ended
    UninstallerMissing,     // <installDir>\Uninstaller.exe does not exist
    UninstallerNotStarted,  // it exists, but the shell could not start it (logged)
};

inline constexpr wchar_t kBrowserComponentExe[] = L"QtWebEngineProcess.exe";
inline constexpr wchar_t kUninstallerExe[] = L"Uninstaller.exe";
inline constexpr wchar_t kUninstallerArgument[] = L"callbyinstall";

// Reads installDir and clientExe of the installer context.
HandOffResult RunUninstallHandOff();

// What the user is told when the hand-off did not start the uninstaller; both empty for
// Started and UninstallerNotStarted (the windowed installer says nothing then).
const wchar_t* HandOffErrorText(HandOffResult result);
const wchar_t* HandOffErrorCaption(HandOffResult result);
