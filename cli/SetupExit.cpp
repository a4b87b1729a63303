/*
 * Gives each SetupExit the short name that the JSON object carries as "outcome", beside the
 * numeric exitCode.
 */
#include "cli/SetupExit.h"

const char* SetupExitName(SetupExit code) {
    switch (code) {
        case SetupExit::Success: return "success";
        case SetupExit::StartupFailed: return "startup-failed";
        case SetupExit::BadArguments: return "bad-arguments";
        case SetupExit::NetworkError: return "network-error";
        case SetupExit::EnvironmentError: return "environment-error";
        case SetupExit::DownloadFailed: return "download-failed";
        case SetupExit::CrcFailed: return "crc-failed";
        case SetupExit::ExtractFailed: return "extract-failed";
        case SetupExit::ProcessNotEnded: return "process-not-ended";
        case SetupExit::UninstallerMissing: return "uninstaller-missing";
        case SetupExit::Refused: return "refused";
        case SetupExit::AlreadyRunning: return "already-running";
        case SetupExit::ClientNotStarted: return "client-not-started";
        case SetupExit::NotWritten: return "not-written";
    }
    // Only a value outside the enumerators reaches this, for example static_cast<SetupExit>(99).
    return "unknown";
}
