#pragma once
// The start-up steps every front end of the installer shares, in this order: one running
// installer per session, the day log, the debug privilege, the embedded files staged into
// the temporary directory, and COM for the main thread.
#include "platform/NamedMutex.h"

// One name for every front end, so a windowed and a command-line run exclude each other.
inline constexpr wchar_t kSingleInstanceMutexName[] = L"7A3E91C4-2D6B-4F08-B5A1-93C0E4D27F65";
inline constexpr wchar_t kAlreadyRunningText[] = L"安装程序只能运行一个";
// The single-instance mutex could not be made, so a second installer cannot be ruled out.
inline constexpr wchar_t kInstanceCheckFailedText[] = L"检查安装程序运行状态失败，请稍后重试";
inline constexpr wchar_t kStartupCaption[] = L"错误提示";

// The log: levels Startup, Shutdown, Info, Warning and Error into day files
// <temporary directory>Installer<YYYYMMDD>.log, kept seven days.
void SetupLog();

// Privilege, "cacert.pem", then "NetLink.dat" and "dat.ini" when the build embedded them.
// Results are not looked at: a missing file shows later in its reader.
void StageEmbeddedFiles();

enum class StartupResult {
    Ready,           // go on; the session holds the mutex and COM
    AlreadyRunning,  // the box was shown; end with 0
    InstanceUnchecked,  // the mutex could not be made: the box was shown; end with 0
    ComFailed,       // end with -1, without a message
};

// Holds what start-up acquired for the rest of the run: the single-instance mutex (kept
// open for the life of the process in a real run) and COM, which is uninitialised when
// the session ends.
class StartupSession {
public:
    StartupSession() = default;
    ~StartupSession();
    StartupSession(const StartupSession&) = delete;
    StartupSession& operator=(const StartupSession&) = delete;

    // Runs the steps; on AlreadyRunning and InstanceUnchecked the error box has been shown.
    StartupResult Start();
    // The process exit code for a start-up that did not reach Ready.
    static int ExitCodeOf(StartupResult result);

private:
    platform::NamedMutex instance_;
    bool comReady_ = false;
};
