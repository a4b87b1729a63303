#include "install/InstallJob.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "comm/HttpLibDownLoad.h"
#include "comm/InstallerReportData.h"
#include "install/Extract7z.h"
#include "install/ExtractSpace.h"
#include "install/PackageCrc.h"
#include "install/ProcessControl.h"
#include "install/Registration.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr wchar_t kPackageFile[] = L"tmpClient";
constexpr wchar_t kBrowserProcess[] = L"QtWebEngineProcess.exe";
constexpr unsigned kStartDelayMs = 500;
// Lets the system release the ended process's files before they are overwritten.
constexpr unsigned kAfterEndMs = 1000;

#define JOB_LOG(level, ...) WriteLog(level, L"InstallJob.cpp", __LINE__, L"CProcessWnd::InstallJob", __VA_ARGS__)

void Report(int32_t event, const std::string& detail = {}) {
    CInstallerReportData::GetInstance()->ReportEvent(event, detail, "");
}

JobResult Fail(JobResult result) {
    JOB_LOG(LogLevel::Error, L"install job failed: %ls", JobErrorText(result));
    return result;
}

PackageAnnouncement Announcement() {
    const PackageInfo& package = HttpInstallInfo::Instance()->package;
    return PackageAnnouncement{WideToUtf8(package.downUrl), package.size, package.crc};
}

// A leftover package file of an earlier run, unless it is a partial download of the
// package now announced, which the download continues. Only a file: a directory of that
// name is not ours to remove (the download then fails to open its file).
void RemoveStalePackage(const std::wstring& pkg) {
    if (HasResumablePackage(pkg, Announcement())) {
        JOB_LOG(LogLevel::Info, L"partial package of an earlier run continues");
        return;
    }
    platform::DeleteFileAt(pkg);
    DiscardResumeRecord(pkg);
}

JobResult Download(JobUi& ui, const std::wstring& pkg) {
    const DownloadProgressFn progress = [&ui](uint64_t total, uint64_t current) {
        ui.DownloadProgress(total, current);
        return 0;
    };
    const std::string url = WideToNarrow(HttpInstallInfo::Instance()->package.downUrl);
    std::string host, path;
    if (SplitUrl(url, host, path)) {
        if (httplib_down_muti(host, path, pkg, progress, Announcement()) != 0) {
            Report(REPORT_DOWNLOAD_FAILED, std::to_string(ui.Percent()));
            return Fail(JobResult::HttpsDownloadFailed);
        }
    } else if (httplib_down_http(host, path, pkg, progress) != 0) {
        // No scheme marker: the empty host brings nothing and the CRC check refuses it.
        Report(REPORT_DOWNLOAD_FAILED, std::to_string(ui.Percent()));
        return Fail(JobResult::HttpDownloadFailed);
    }
    return JobResult::Done;
}

bool PackagePasses(const std::wstring& pkg) {
    MakeCrc32Table();
    uint32_t crc = 0;
    if (FileCrc32(pkg, &crc) != 0) return false;
    return PackageCrcMatches(HttpInstallInfo::Instance()->package.crc, crc);
}

// Ends every running process of that name; false when one cannot be ended.
bool EndRunning(const std::wstring& exeName) {
    unsigned ended = 0;
    const bool allEnded = EndProcessesByName(exeName, kAfterEndMs, &ended);
    if (ended > 0) JOB_LOG(LogLevel::Info, L"ended %u process(es) of %ls", ended, exeName.c_str());
    return allEnded;
}

// Configuration files, shortcuts and registry entries. The shortcuts are a convenience;
// everything else is needed by the client or by later runs, so its failure is the job's.
JobResult WriteInstallation(JobUi& ui, const std::wstring& pkg) {
    if (platform::ResourceHandle datIni = platform::FindModuleResource(L"DATA", 105)) {
        if (!CopyDatIniToInstallDir(datIni)) return Fail(JobResult::DatIniFailed);
    }
    std::wstring shortcutName;
    CreateShortcuts(shortcutName);
    ui.ShortcutNameRead(shortcutName);
    switch (RegisterInstallation()) {
        case RegistrationResult::Written: break;
        case RegistrationResult::VendorKeyFailed: return Fail(JobResult::VendorKeyFailed);
        case RegistrationResult::UninstallEntryFailed: return Fail(JobResult::UninstallEntryFailed);
    }
    platform::DeleteFileAt(pkg);
    if (!CopyNetLinkToInstallDir()) return Fail(JobResult::NetLinkFailed);
    if (!ClearIncompleteMark()) return Fail(JobResult::VendorKeyFailed);
    return JobResult::Done;
}

}  // namespace

const wchar_t* JobErrorText(JobResult result) {
    switch (result) {
        case JobResult::Done: return L"";
        case JobResult::HttpsDownloadFailed: return L"https下载客户端失败";
        case JobResult::HttpDownloadFailed: return L"http下载客户端失败";
        case JobResult::CrcFailed: return L"client校验crc失败";
        case JobResult::CloseClientFailed: return L"关闭客户端失败";
        case JobResult::CloseBrowserFailed: return L"关闭QT浏览器组件失败";
        case JobResult::ExtractFailed: return L"解压客户端失败";
        case JobResult::InstallDirFailed: return L"创建安装目录失败";
        case JobResult::DatIniFailed: return L"写入dat.ini失败";
        case JobResult::VendorKeyFailed: return L"写入注册表安装信息失败";
        case JobResult::UninstallEntryFailed: return L"写入注册表卸载信息失败";
        case JobResult::NetLinkFailed: return L"写入NetLink.dat失败";
    }
    return L"";
}

bool CreateDirectoryPath(const std::wstring& path) {
    if (path.empty()) return false;
    const std::vector<std::wstring> pieces = SplitW(path, L"\\");
    std::wstring p;
    for (size_t i = 0; i < pieces.size(); ++i) {
        p += pieces[i] + L"\\";
        if (IsDirectory(p)) continue;
        // Windows cannot make a drive; nor may the mapped one be made here.
        if (i == 0 && pieces[i].size() == 2 && pieces[i][1] == L':') return false;
        std::error_code ec;
        create_directory(p, ec);
        if (ec || !IsDirectory(p)) return false;
    }
    return true;
}

JobResult RunInstallJob(JobUi& ui) {
    platform::SleepMs(kStartDelayMs);
    const CUIHelp& context = *CUIHelp::GetInstance();
    JOB_LOG(LogLevel::Info, L"install job start dir[%ls]", context.installDir.c_str());
    // Without its directory the download could only fail, and would be reported as such.
    if (!CreateDirectoryPath(context.installDir)) return Fail(JobResult::InstallDirFailed);
    const std::wstring pkg = JoinPathW(context.installDir, kPackageFile);
    RemoveStalePackage(pkg);

    ui.SetNote(L"正在下载客户端程序，请稍后...");
    Report(REPORT_DOWNLOAD_START);
    if (JobResult r = Download(ui, pkg); r != JobResult::Done) return r;
    Report(REPORT_DOWNLOAD_DONE);

    const bool passes = PackagePasses(pkg);
    DiscardResumeRecord(pkg);  // checked whole: a later run starts anew
    if (!passes) {
        Report(REPORT_CRC_FAILED, std::to_string(ui.Percent()));
        return Fail(JobResult::CrcFailed);
    }
    // Before the running client is ended or any of its files is touched.
    if (!ExtractionFits(pkg, context.installDir)) return Fail(JobResult::ExtractFailed);
    if (!EndRunning(context.clientExe)) return Fail(JobResult::CloseClientFailed);
    if (!EndRunning(kBrowserProcess)) return Fail(JobResult::CloseBrowserFailed);

    // From here on the installation's files change: until all is written, later runs must
    // not take it for a whole one.
    if (!MarkInstallationIncomplete()) return Fail(JobResult::VendorKeyFailed);
    ui.SetNote(L"正在解压客户端程序，请稍后...");
    const ExtractProgress progress = [&ui](unsigned percent) { ui.ExtractProgress(percent); };
    const ExtractItemProgress items = [&ui](unsigned item, unsigned count) { ui.ExtractItem(item, count); };
    if (Extract7zArchive(pkg.c_str(), context.installDir.c_str(), progress, items) != 0) {
        return Fail(JobResult::ExtractFailed);
    }
    if (JobResult r = WriteInstallation(ui, pkg); r != JobResult::Done) return r;
    Report(REPORT_INSTALL_DONE);
    JOB_LOG(LogLevel::Info, L"install job done");
    return JobResult::Done;
}
