/*
 * Runs the shared start-up in a fixed order: the single-instance mutex, the day log, the staged
 * embedded files, then COM, stopping at the first step that rules the run out. StartupSession owns
 * the mutex and the COM initialisation, so its destructor uninitialises COM only when Start got
 * that far, and ExitCodeOf turns a stopping result into the process exit code.
 */
#include "app/Startup.h"

#include <system_error>

#include "app/Staging.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/Log.h"

namespace {

constexpr int kNetLinkId = 152;
constexpr int kDatIniId = 105;
constexpr uint32_t kInstallerLevels = 47;  // Startup, Shutdown, Info, Warning, Error
constexpr int32_t kDaysKept = 7;

// These files are optional: a build without the resource skips it, and a failed write is not
// reported.
void StageIfEmbedded(int id, const wchar_t* fileName) {
    const platform::ResourceHandle resource = platform::FindModuleResource(L"DATA", id);
    if (resource != nullptr) StageResourceToTemp(fileName, resource);
}

}  // namespace

void SetupLog() {
    CLog& log = CLog::Instance();
    log.levelMask = kInstallerLevels;
    const std::wstring temp = platform::GetTempDirectory();
    // The directory is made before SetDirectory so that a day file can be created in it; the
    // error_code keeps a failure from throwing.
    if (!IsDirectory(temp)) {
        std::error_code ec;
        create_directories(temp, ec);  // a failure shows as a log without day file
    }
    log.SetDirectory(temp);
    log.daysKept = kDaysKept;
    log.filePrefix = L"Installer";
}

void StageEmbeddedFiles() {
    EnableDebugPrivilege();
    StageCaBundle();
    StageIfEmbedded(kNetLinkId, L"NetLink.dat");
    StageIfEmbedded(kDatIniId, L"dat.ini");
}

StartupSession::~StartupSession() {
    if (comReady_) platform::UninitializeCom();
}

StartupResult StartupSession::Start() {
    const platform::NamedMutex::Result instance = instance_.Create(kSingleInstanceMutexName);
    // This is read at once, before Close or any box can overwrite the system's last error that the
    // log reports.
    const uint32_t instanceError = platform::LastError();
    if (instance == platform::NamedMutex::Result::AlreadyExists) {
        instance_.Close();
        // This box comes before SetupLog, so a refused second instance writes nothing to the day
        // log.
        platform::ShowMessageBox(kAlreadyRunningText, kStartupCaption, platform::DialogButtons::Ok,
                                 platform::DialogIcon::Error);
        return StartupResult::AlreadyRunning;
    }
    SetupLog();
    if (instance == platform::NamedMutex::Result::Failed) {
        // Going on could run two installers over one installation: fail closed.
        WriteLog(LogLevel::Error, L"Startup.cpp", __LINE__, L"StartupSession::Start",
                 L"single-instance mutex could not be made, error %u", instanceError);
        platform::ShowMessageBox(kInstanceCheckFailedText, kStartupCaption, platform::DialogButtons::Ok,
                                 platform::DialogIcon::Error);
        return StartupResult::InstanceUnchecked;
    }
    StageEmbeddedFiles();
    if (!platform::InitializeCom()) {
        instance_.Close();
        return StartupResult::ComFailed;
    }
    comReady_ = true;
    return StartupResult::Ready;
}

int StartupSession::ExitCodeOf(StartupResult result) {
    return result == StartupResult::ComFailed ? -1 : 0;
}
