/*
 * Posts a JSON body to a service and collects the answer text. httplib_request_muti lets the HTTPS
 * attempt run until 5 seconds before the shared deadline. It tries plain HTTP only when HTTPS left
 * the response empty. Each Attempt builds a client for its scheme and calls Post. Post caps the
 * answer size, bounds the exchange with a ClientWatchdog and records every failure through
 * NoteTransferFailure. FindCaBundle picks the certificate bundle; without one, the HTTPS attempt
 * runs with verification off.
 */
#include "comm/HttpLibRequest.h"

#include <chrono>

#include "comm/ClientWatchdog.h"
#include "comm/TransferFailures.h"

#include "platform/Paths.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHttpsPort = 443;
constexpr int kHttpPort = 80;
// The library's time-outs for connecting and for each single read; the watchdog bounds the
// exchange as a whole.
constexpr time_t kTimeoutSeconds = 5;
constexpr char kContentType[] = "application/json";
constexpr char kCaBundleName[] = "cacert.pem";
// The whole exchange, both attempts together; HTTPS may take all but the last 5 seconds.
constexpr std::chrono::seconds kExchangeDeadline{15};
constexpr std::chrono::seconds kHttpReserve{5};
// No service answer is anywhere near this; a larger one is refused unread.
constexpr size_t kMaxAnswerBytes = 1 << 20;

#define REQUEST_LOG(level, ...) WriteLog(level, L"HttpLibRequest", __LINE__, L"httplib_request", __VA_ARGS__)

bool AnnouncedTooLarge(const std::string& length) {
    // Only a plain digit string is judged; an absent or malformed length is left to the running
    // count in the content receiver. The length test comes first, so stoul sees at most 9 digits.
    // Example: "1048577" is refused, and any 10-digit value is refused unparsed.
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) return false;
    return length.size() > 9 || std::stoul(length) > kMaxAnswerBytes;
}

void Post(httplib::ClientImpl& client, const char* scheme, const std::string& host, int port,
          const std::string& path, const httplib::Headers& headers, const std::string& body,
          std::string& response, Clock::time_point deadline) {
    client.set_connection_timeout(kTimeoutSeconds);
    client.set_read_timeout(kTimeoutSeconds);
    httplib::Request request;
    request.method = "POST";
    request.path = path;
    request.headers = headers;
    request.set_header("Content-Type", kContentType);
    request.body = body;
    std::string received;
    bool tooLarge = false;
    // Returning false here ends the exchange before the body is read; tooLarge tells the failure
    // branch why.
    request.response_handler = [&](const httplib::Response& answer) {
        tooLarge = AnnouncedTooLarge(answer.get_header_value("Content-Length"));
        return !tooLarge;
    };
    request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        // Checked before appending, so received never exceeds the cap. With 1,048,000 bytes held,
        // a piece of 600 bytes ends the exchange.
        if (received.size() + size > kMaxAnswerBytes) {
            tooLarge = true;
            return false;
        }
        received.append(data, size);
        return true;
    };
    WatchdogRules rules;
    rules.deadline = deadline;
    // Only the deadline is set, so the rate rule stays off. The watchdog lives until Post returns,
    // and its destructor joins its thread.
    ClientWatchdog watchdog(client, rules);
    httplib::Response answer;
    httplib::Error error = httplib::Error::Success;
    // Any status with a completed exchange replaces response. A non-200 answer's body is therefore
    // returned as the answer and, when not empty, keeps the HTTP attempt from running.
    if (client.send(request, answer, error)) {
        response = std::move(received);
        if (answer.status != 200) {
            NoteTransferFailure(TransferFailureKind::Status, scheme, host, port, path,
                                "the server answered HTTP " + std::to_string(answer.status));
        }
    } else if (tooLarge) {
        REQUEST_LOG(LogLevel::Error, L"answer of %hs refused: larger than %u bytes", path.c_str(),
                    static_cast<unsigned>(kMaxAnswerBytes));
        NoteTransferFailure(TransferFailureKind::Other, scheme, host, port, path,
                            "the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
    } else if (watchdog.Fired()) {
        REQUEST_LOG(LogLevel::Error, L"request %hs given up: %hs", path.c_str(), watchdog.Reason());
        NoteTransferFailure(TransferFailureKind::Timeout, scheme, host, port, path,
                            "no whole answer within " + std::to_string(kExchangeDeadline.count()) + " seconds");
    } else {
        // Any other failure is recorded with the library's own error code.
        NoteTransferFailure(error, scheme, host, port, path);
    }
}

void Attempt(const std::string& host, const std::string& path, const httplib::Headers& headers,
             const std::string& body, std::string& response, bool useHttps, Clock::time_point deadline) {
    if (!useHttps) {
        httplib::ClientImpl client(host, kHttpPort);
        Post(client, "http", host, kHttpPort, path, headers, body, response, deadline);
        return;
    }
    httplib::SSLClient client(host, kHttpsPort);
    // The bundle is searched again for each HTTPS attempt.
    const std::string bundle = FindCaBundle();
    if (!bundle.empty()) {
        // The narrow code page 936 path goes back to wide and then into the platform's UTF-8 form
        // for the library.
        client.set_ca_cert_path(platform::SystemPathUtf8(ChsToWide(bundle)));
        client.enable_server_certificate_verification(true);
    } else {
        REQUEST_LOG(LogLevel::Error, L"can not find cacert file");
        client.enable_server_certificate_verification(false);
    }
    Post(client, "https", host, kHttpsPort, path, headers, body, response, deadline);
}

}  // namespace

std::string FindCaBundle() {
    // Same search order as the download's bundle lookup, but here a missing bundle gives empty
    // text.
    const std::string inTemp = JoinPathA(WideToChs(platform::GetTempDirectory()), kCaBundleName);
    if (IsFileA(inTemp)) return inTemp;
    const std::string besideExe = JoinPathA(GetModuleDirectoryA(), kCaBundleName);
    if (IsFileA(besideExe)) return besideExe;
    return {};
}

void httplib_request(const std::string& host, const std::string& path, const httplib::Headers& headers,
                     const std::string& body, std::string& response, bool useHttps) {
    // A single attempt with the full 15 seconds and no fallback.
    Attempt(host, path, headers, body, response, useHttps, Clock::now() + kExchangeDeadline);
}

void httplib_request_muti(const std::string& host, const std::string& path, const httplib::Headers& headers,
                          const std::string& body, std::string& response) {
    const Clock::time_point deadline = Clock::now() + kExchangeDeadline;
    // Example: started at t, HTTPS must end by t+10 and HTTP by t+15. If HTTPS fails at t+2, HTTP
    // gets 13 seconds.
    Attempt(host, path, headers, body, response, true, deadline - kHttpReserve);
    // Only an empty response falls back. This includes a failed HTTPS attempt and a completed one
    // with an empty body.
    if (response.empty()) {
        WriteLog(LogLevel::Info, L"HttpLibRequest", __LINE__, L"httplib_request_muti", L"https turn to http");
        Attempt(host, path, headers, body, response, false, deadline);
    }
}
