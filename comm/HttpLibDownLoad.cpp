/*
 * Drives the package download. Each entry point wraps the caller's progress function in a
 * ProgressRelay, hands a DownloadTarget to a DownloadSession and returns that session's Run
 * result. httplib_down_muti tries HTTPS with the bundle chosen by CaBundlePath and falls back to
 * plain HTTP only on -2. The fallback reuses the same relay and announcement. SplitUrl prepares
 * host and path, and the last two functions inspect and remove the record kept beside the package
 * file.
 */
#include "comm/HttpLibDownLoad.h"

#include "comm/download/DownloadSession.h"
#include "comm/download/FileErrorBox.h"
#include "comm/download/ResumeRecord.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Sockets.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr char kCaBundleName[] = "cacert.pem";

// The bundle in the temporary directory wins. Otherwise the path beside the executable is returned
// even when that file is missing, which is only logged.
std::string CaBundlePath() {
    const std::string inTemp = JoinPathA(WideToChs(platform::GetTempDirectory()), kCaBundleName);
    if (IsFileA(inTemp)) return inTemp;
    const std::string besideExe = JoinPathA(GetModuleDirectoryA(), kCaBundleName);
    if (!IsFileA(besideExe)) {
        WriteLog(LogLevel::Error, L"HttpLibDownLoad", __LINE__, L"httplib_down_muti",
                 L"can not find cacert file");
    }
    return besideExe;
}

int Download(DownloadTarget target, ProgressRelay& progress) {
    platform::PrepareSockets();
    // Every download runs with default-constructed settings.
    const DownloadSettings settings;
    DownloadSession session(target, settings, progress);
    return session.Run();
}

int DownloadHttps(const std::string& host, const std::string& path, const std::wstring& file,
                  const std::string& caPath, ProgressRelay& progress, const PackageAnnouncement& announced) {
    return Download(DownloadTarget{host, path, true, caPath, file, announced}, progress);
}

int DownloadHttp(const std::string& host, const std::string& path, const std::wstring& file,
                 ProgressRelay& progress, const PackageAnnouncement& announced) {
    // An empty file path is refused here with a box, before anything is opened.
    if (file.empty()) {
        platform::ShowMessageBox(L"path is empty", L"错误", platform::DialogButtons::Ok, platform::DialogIcon::Error);
        return -1;
    }
    if (host.empty()) {
        // Nothing to ask: an empty file, which the CRC check refuses.
        platform::File target = platform::File::Open(file, platform::FileAccess::ReadWrite, platform::FileShare::Read,
                                                     platform::FileCreate::CreateAlways);
        if (!target.IsOpen()) {
            ShowDownloadFileError("open file write failed");
            return -1;
        }
        // 0 here means only that the created file was closed again.
        return target.Close() ? 0 : -1;
    }
    return Download(DownloadTarget{host, path, false, {}, file, announced}, progress);
}

}  // namespace

bool SplitUrl(const std::string& url, std::string& host, std::string& path) {
    size_t marker = url.find("https://");
    size_t markerLength = 8;
    if (marker == std::string::npos) {
        marker = url.find("http://");
        markerLength = 7;
    }
    if (marker == std::string::npos) return false;
    const std::string rest = url.substr(marker + markerLength);
    const size_t slash = rest.find('/');
    // With no slash, substr up to npos takes the whole rest as host.
    host = rest.substr(0, slash);
    path = slash == std::string::npos ? std::string("/") : rest.substr(slash);
    return true;
}

int httplib_down_muti(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress, const PackageAnnouncement& announced) {
    ProgressRelay relay(progress);
    // The bundle is searched again on each call.
    int result = DownloadHttps(host, path, file, CaBundlePath(), relay, announced);
    // Only -2 falls back; 0 and -1 are returned as they are.
    if (result == -2) {
        WriteLog(LogLevel::Info, L"HttpLibDownLoad", __LINE__, L"httplib_down_muti",
                 L"https down load  turn to http");
        // The same relay is passed on, so progress continues from what HTTPS reported.
        result = DownloadHttp(host, path, file, relay, announced);
    }
    return result;
}

int httplib_down_https(const std::string& host, const std::string& path, const std::wstring& file,
                       const std::string& caPath, const DownloadProgressFn& progress,
                       const PackageAnnouncement& announced) {
    ProgressRelay relay(progress);
    return DownloadHttps(host, path, file, caPath, relay, announced);
}

int httplib_down_http(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress, const PackageAnnouncement& announced) {
    ProgressRelay relay(progress);
    return DownloadHttp(host, path, file, relay, announced);
}

bool HasResumablePackage(const std::wstring& file, const PackageAnnouncement& announced) {
    ResumeRecord record;
    // size > 0 is tested first, so the cast cannot wrap and an unknown size never loads a record.
    // The record must match url, size and crc exactly and hold at least one extent, and the
    // package file must exist.
    return announced.size > 0 && LoadResumeRecord(ResumeRecordPath(file), &record) && record.url == announced.url &&
           record.size == static_cast<uint64_t>(announced.size) && record.crc == announced.crc &&
           !record.extents.empty() && IsFile(file);
}

// Deletes only the record; the package file stays.
void DiscardResumeRecord(const std::wstring& file) { platform::DeleteFileAt(ResumeRecordPath(file)); }
