#include "comm/HttpLibRequest.h"

#include "comm/TransferFailures.h"
#include "platform/Paths.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr int kHttpsPort = 443;
constexpr int kHttpPort = 80;
constexpr time_t kTimeoutSeconds = 5;
constexpr char kContentType[] = "application/json";
constexpr char kCaBundleName[] = "cacert.pem";

void Post(httplib::ClientImpl& client, const char* scheme, const std::string& host, int port,
          const std::string& path, const httplib::Headers& headers, const std::string& body,
          std::string& response) {
    client.set_connection_timeout(kTimeoutSeconds);
    client.set_read_timeout(kTimeoutSeconds);
    httplib::Result result = client.Post(path, headers, body, kContentType);
    if (result) {
        response = result->body;
        if (result->status != 200) {
            NoteTransferFailure(TransferFailureKind::Status, scheme, host, port, path,
                                "the server answered HTTP " + std::to_string(result->status));
        }
    } else {
        NoteTransferFailure(result.error(), scheme, host, port, path);
    }
}

}  // namespace

std::string FindCaBundle() {
    const std::string inTemp = JoinPathA(WideToChs(platform::GetTempDirectory()), kCaBundleName);
    if (IsFileA(inTemp)) return inTemp;
    const std::string besideExe = JoinPathA(GetModuleDirectoryA(), kCaBundleName);
    if (IsFileA(besideExe)) return besideExe;
    return {};
}

void httplib_request(const std::string& host, const std::string& path, const httplib::Headers& headers,
                     const std::string& body, std::string& response, bool useHttps) {
    if (!useHttps) {
        httplib::ClientImpl client(host, kHttpPort);
        Post(client, "http", host, kHttpPort, path, headers, body, response);
        return;
    }
    httplib::SSLClient client(host, kHttpsPort);
    const std::string bundle = FindCaBundle();
    if (!bundle.empty()) {
        client.set_ca_cert_path(platform::SystemPathUtf8(ChsToWide(bundle)));
        client.enable_server_certificate_verification(true);
    } else {
        WriteLog(LogLevel::Error, L"HttpLibRequest", __LINE__, L"httplib_request", L"can not find cacert file");
        client.enable_server_certificate_verification(false);
    }
    Post(client, "https", host, kHttpsPort, path, headers, body, response);
}

void httplib_request_muti(const std::string& host, const std::string& path, const httplib::Headers& headers,
                          const std::string& body, std::string& response) {
    httplib_request(host, path, headers, body, response, true);
    if (response.empty()) {
        WriteLog(LogLevel::Info, L"HttpLibRequest", __LINE__, L"httplib_request_muti", L"https turn to http");
        httplib_request(host, path, headers, body, response, false);
    }
}
