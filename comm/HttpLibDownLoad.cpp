#include "comm/HttpLibDownLoad.h"

#include <httplib.h>

#include "comm/PackageFileWriter.h"
#include "comm/TransferFailures.h"
#include "platform/DebugOutput.h"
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

#define DOWN_LOG(level, ...) WriteLog(level, L"HttpLibDownLoad", __LINE__, L"httplib_down_muti", __VA_ARGS__)

// A decimal byte count as a header carries it; false for anything else.
bool ParseByteCount(const std::string& text, uint64_t* value) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = std::stoull(text);
    return true;
}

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
    platform::WriteDebugOutput(NarrowToWide(text));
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
// stream is closed. Returns whether the whole package came: an answer whose status is not
// 200, or whose body ends before its Content-Length, is no package. *writeFailed tells
// whether the file let us down.
bool Fetch(httplib::ClientImpl& client, const char* scheme, int port, const std::string& host,
           const std::string& path, PackageFileWriter& file, const DownloadProgressFn& progress,
           bool* writeFailed) {
    *writeFailed = false;
    if (host.empty()) {  // nothing to ask
        if (!file.Close()) *writeFailed = true;
        return false;
    }
    client.set_connection_timeout(kTimeoutSeconds);
    client.set_read_timeout(kTimeoutSeconds);
    client.set_write_timeout(kTimeoutSeconds);
    int status = 0;
    uint64_t announced = 0;
    bool lengthKnown = false;
    uint64_t received = 0;
    const httplib::Result result = client.Get(
        path.empty() ? std::string("/") : path,
        [&](const httplib::Response& response) {
            status = response.status;
            if (response.has_header("Content-Length")) {
                lengthKnown = ParseByteCount(response.get_header_value("Content-Length"), &announced);
            }
            return status == 200;
        },
        [&](const char* data, size_t length) {
            received += length;
            if (file.Write(data, length)) return true;
            *writeFailed = true;
            return false;
        },
        [&](uint64_t current, uint64_t total) {
            if (progress) progress(total, current);
            return true;
        });
    if (!file.Close()) *writeFailed = true;
    if (*writeFailed) {
        ShowFileError("write file failed");
        return false;
    }
    if (status != 0 && status != 200) {
        DOWN_LOG(LogLevel::Error, L"package answer status %d", status);
        NoteTransferFailure(TransferFailureKind::Status, scheme, host, port, path,
                            "the server answered HTTP " + std::to_string(status));
        return false;
    }
    if (!result) {
        DOWN_LOG(LogLevel::Error, L"package transfer failed: %hs after %llu bytes",
                 httplib::to_string(result.error()).c_str(), static_cast<unsigned long long>(received));
        NoteTransferFailure(result.error(), scheme, host, port, path);
        return false;
    }
    if (lengthKnown && received != announced) {
        DOWN_LOG(LogLevel::Error, L"package body of %llu bytes, %llu announced",
                 static_cast<unsigned long long>(received), static_cast<unsigned long long>(announced));
        NoteTransferFailure(TransferFailureKind::CutShort, scheme, host, port, path,
                            FormatA("the transfer ended after %llu of %llu bytes",
                                    static_cast<unsigned long long>(received),
                                    static_cast<unsigned long long>(announced)));
        return false;
    }
    return true;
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
    client.set_ca_cert_path(platform::SystemPathUtf8(ChsToWide(caPath)));
    client.enable_server_certificate_verification(true);
    bool writeFailed = false;
    const bool responded = Fetch(client, "https", kHttpsPort, host, path, target, progress, &writeFailed);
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
    const bool whole = Fetch(client, "http", kHttpPort, host, path, target, progress, &writeFailed);
    if (writeFailed) return -1;
    return whole || host.empty() ? 0 : -2;
}
