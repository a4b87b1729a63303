#include "comm/HttpLibDownLoad.h"

#include <httplib.h>

#include "comm/PackageFileWriter.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr int kHttpsPort = 443;
constexpr int kHttpPort = 80;
constexpr time_t kTimeoutSeconds = 300;
constexpr char kCaBundleName[] = "cacert.pem";
constexpr wchar_t kCaption[] = L"错误";

// The C runtime's errno for a system error, as its file functions report it.
int RuntimeErrno(uint32_t lastError) {
    switch (lastError) {
        case 2: case 3: case 15: case 18: return 2;   // ENOENT
        case 4: return 24;                             // EMFILE
        case 5: case 19: case 32: case 33: case 36: case 82: case 145: return 13;  // EACCES
        case 8: case 14: return 12;                    // ENOMEM
        case 80: case 183: return 17;                  // EEXIST
        case 112: return 28;                           // ENOSPC
        case 6: return 9;                              // EBADF
        default: return 22;                            // EINVAL
    }
}

void ShowFileError(const char* what) {
    const uint32_t lastError = platform::LastError();
    const std::string text = FormatA("%s errno:%d get last err:%d", what, RuntimeErrno(lastError),
                                     static_cast<int>(lastError));
    platform::ShowMessageBox(NarrowToWide(text), kCaption, platform::DialogButtons::Ok,
                             platform::DialogIcon::Error);
}

// The target opened for writing with truncation ("wb+"); a box tells why it cannot be.
bool OpenTarget(const std::wstring& file, PackageFileWriter* out) {
    if (out->Open(file)) return true;
    ShowFileError("open file write failed");
    return false;
}

// One GET into the open file. Each chunk is handed to the file's stream as it arrives; a
// write that fails or comes short stops the transfer, and so does one that fails when the
// stream is closed. Returns whether a response came; *writeFailed tells whether the file
// let us down.
bool Fetch(httplib::ClientImpl& client, const std::string& host, const std::string& path,
           PackageFileWriter& file, const DownloadProgressFn& progress, bool* writeFailed) {
    *writeFailed = false;
    if (host.empty()) {  // nothing to ask
        if (!file.Close()) *writeFailed = true;
        return false;
    }
    client.set_connection_timeout(kTimeoutSeconds);
    client.set_read_timeout(kTimeoutSeconds);
    client.set_write_timeout(kTimeoutSeconds);
    const httplib::Result result = client.Get(
        path.empty() ? std::string("/") : path,
        [&](const char* data, size_t length) {
            if (file.Write(data, length)) return true;
            *writeFailed = true;
            return false;
        },
        [&](uint64_t current, uint64_t total) {
            if (progress) progress(total, current);
            return true;
        });
    if (!file.Close()) *writeFailed = true;
    if (*writeFailed) ShowFileError("write file failed");
    return static_cast<bool>(result);
}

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
    host = rest.substr(0, slash);
    path = slash == std::string::npos ? std::string("/") : rest.substr(slash);
    return true;
}

int httplib_down_muti(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress) {
    int result = httplib_down_https(host, path, file, CaBundlePath(), progress);
    if (result == -2) {
        WriteLog(LogLevel::Info, L"HttpLibDownLoad", __LINE__, L"httplib_down_muti",
                 L"https down load  turn to http");
        result = httplib_down_http(host, path, file, progress);
    }
    return result;
}

int httplib_down_https(const std::string& host, const std::string& path, const std::wstring& file,
                       const std::string& caPath, const DownloadProgressFn& progress) {
    PackageFileWriter target;
    if (!OpenTarget(file, &target)) return -1;
    httplib::SSLClient client(host, kHttpsPort);
    client.set_ca_cert_path(platform::ToNativePath(ChsToWide(caPath)));
    client.enable_server_certificate_verification(true);
    bool writeFailed = false;
    const bool responded = Fetch(client, host, path, target, progress, &writeFailed);
    if (writeFailed) return -1;
    return responded ? 0 : -2;
}

int httplib_down_http(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress) {
    if (file.empty()) {
        platform::ShowMessageBox(L"path is empty", kCaption, platform::DialogButtons::Ok,
                                 platform::DialogIcon::Error);
        return -1;
    }
    PackageFileWriter target;
    if (!OpenTarget(file, &target)) return -1;
    httplib::ClientImpl client(host, kHttpPort);
    bool writeFailed = false;
    Fetch(client, host, path, target, progress, &writeFailed);
    return writeFailed ? -1 : 0;
}
