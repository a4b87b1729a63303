#pragma once
// Exit codes of orvane-setup (listed in the README and in the usage text).
enum class SetupExit : int {
    Success = 0,
    StartupFailed = 1,        // the process could not be prepared (COM, the single-instance check)
    BadArguments = 2,         // usage error, or a --dir the install options would refuse
    NetworkError = 3,         // the install service could not be asked
    EnvironmentError = 4,     // the service announced a package of size 0
    DownloadFailed = 5,
    CrcFailed = 6,
    ExtractFailed = 7,
    ProcessNotEnded = 8,      // the client or its browser component could not be ended
    UninstallerMissing = 9,
    Refused = 10,             // the installation's state does not allow the command
    AlreadyRunning = 11,      // another installer (windowed or not) runs in the session
    ClientNotStarted = 12,    // start: the client could not be started
    NotWritten = 13,          // the install directory, a configuration file or a registry entry
};

// A short name for the JSON outcome ("success", "network-error", ...).
const char* SetupExitName(SetupExit code);
