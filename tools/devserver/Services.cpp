/*
 * Serves the development endpoints: a JSON answer describing the package, a signed report
 * endpoint, an agreement page and the package download. One DevServices object holds the options,
 * the loaded package, the two record files, the package request count and the once-only cut flag.
 * Prepare loads the package and opens the files; Register attaches the handlers to a server, and
 * its https flag lets one object serve both schemes with shared state. Every handler first records
 * the request, then lets the configured faults shape or replace the answer.
 */
#include "Services.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <regex>

#include <httplib.h>
#include <openssl/evp.h>

namespace {

constexpr char kProjectId[] = "Pellmora";
constexpr char kBusinessId[] = "TessavinLine2";
constexpr size_t kReportFields = 14;

// Keeps letters, digits, '.', '-' and '_' and writes every other byte as '%' and two upper-case
// hex digits: "my pkg.7z" becomes "my%20pkg.7z", and each byte of a multi-byte UTF-8 name is
// encoded on its own.
std::string UrlSafe(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Walks lead bytes: 0xxxxxxx stands alone, while 110xxxxx, 1110xxxx and 11110xxx need one, two or
// three 10xxxxxx bytes after them; any other lead byte, or a sequence cut short by the end of the
// text, fails.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        if (c >= 0x80) {
            if ((c >> 5) == 6) extra = 1;
            else if ((c >> 4) == 14) extra = 2;
            else if ((c >> 3) == 30) extra = 3;
            else return false;
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        }
        i += extra + 1;
    }
    return true;
}

// The fields of a content line: every field is followed by one tab.
bool SplitReport(const std::string& body, std::vector<std::string>* fields) {
    // The trailing tab guarantees that find always succeeds and that the loop ends after it;
    // "a\t\tb\t" yields "a", "" and "b". Exactly fourteen fields are required.
    if (body.empty() || body.back() != '\t') return false;
    size_t start = 0;
    while (start < body.size()) {
        const size_t tab = body.find('\t', start);
        fields->push_back(body.substr(start, tab - start));
        start = tab + 1;
    }
    return fields->size() == kReportFields;
}

// The library answers a range past the end with a broken 206; such a request gets 416.
bool RangesSatisfiable(const httplib::Request& req, uint64_t size) {
    for (const auto& [first, last] : req.ranges) {
        if (first == -1 && last == 0) return false;                           // "-0"
        if (first != -1 && static_cast<uint64_t>(first) >= size) return false;  // starts past the end
        if (first != -1 && last != -1 && last < first) return false;
    }
    return true;
}

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

}  // namespace

// Upper-case hex MD5 of secret, project id, '|', business id, '|', body and secret again; the
// "sign" header must match it exactly, case included.
std::string ExpectedReportSign(const std::string& secret, const std::string& body) {
    const std::string text = secret + kProjectId + "|" + kBusinessId + "|" + body + secret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", digest[i]);
        hex += two;
    }
    return hex;
}

// The package is loaded first and havePackage_ is set only on success; the && below leaves the
// request file unopened when the report file fails to open.
bool DevServices::Prepare(std::string* error) {
    if (!options_.package.empty()) {
        if (!package_.Load(options_.package, error)) return false;
        havePackage_ = true;
    }
    return reports_.Open(options_.reports, error) && requests_.Open(options_.requests, error);
}

// An explicit --package-path is used as given; otherwise the percent-encoded file name goes under
// /download/. Register routes on this same path, so the URL announced in the install answer
// reaches HandlePackage.
std::string DevServices::PackagePath() const {
    if (!options_.packagePath.empty()) return options_.packagePath;
    const std::string name = options_.package.empty()
                                 ? std::string("package.7z")
                                 : std::filesystem::path(options_.package).filename().string();
    return "/download/" + UrlSafe(name);
}

std::string DevServices::InstallAnswer() const {
    Json::Value root;
    if (!havePackage_) {
        root["isSuccess"] = false;
        root["message"] = "no package";
        return CompactJson(root);
    }
    std::string host = options_.bind == "0.0.0.0" ? "127.0.0.1" : options_.bind;
    if (options_.portHttps != 443) host += ":" + std::to_string(options_.portHttps);
    uint32_t crc = package_.crc;
    if (options_.Has(Fault::WrongCrc)) crc ^= 1u;

    Json::Value data;
    data["state"] = options_.Has(Fault::StateZero) ? "0" : "1";
    data["version"] = options_.version;
    data["downUrl"] = "https://" + host + PackagePath();
    // SizeZero wins when both size faults are set; the CRC also goes out as a decimal string.
    data["size"] = options_.Has(Fault::SizeZero)        ? std::string("0")
                   : options_.Has(Fault::SizeNotNumber) ? std::string("unknown")
                                                        : std::to_string(package_.size);
    data["crc"] = std::to_string(crc);
    root["isSuccess"] = !options_.Has(Fault::NotSuccess);
    root["data"] = data;
    return CompactJson(root);
}

void DevServices::Record(const httplib::Request& req, bool https) {
    Json::Value entry;
    entry["scheme"] = https ? "https" : "http";
    entry["method"] = req.method;
    entry["path"] = req.path;
    entry["target"] = req.target;
    // Headers are kept as [name, value] pairs, so a header sent more than once keeps each of its
    // values.
    Json::Value headers(Json::arrayValue);
    for (const auto& [name, value] : req.headers) {
        // The library adds the connection's addresses as pseudo headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        pair.append(value);
        headers.append(pair);
    }
    entry["headers"] = headers;
    entry["bodyHex"] = ToHex(req.body);
    requests_.Append(entry);
}

void DevServices::Answer(httplib::Response& res, const std::string& body, const char* type) const {
    // With a throttle, the provider owns a copy of the body, since the library calls it after this
    // returns, and streams it at the set pace; an empty body is never throttled.
    if (options_.throttle == 0 || body.empty()) {
        res.set_content(body, type);
        return;
    }
    const uint64_t pace = options_.throttle;
    res.set_content_provider(body.size(), type, [body, pace](size_t offset, size_t length, httplib::DataSink& sink) {
        return SendPaced(body, offset, length, pace, sink);
    });
}

bool DevServices::AnswerHttpsFault(httplib::Response& res, bool https) const {
    if (!https) return false;
    // Only HTTPS is affected; with both faults set, the empty 200 wins.
    if (options_.Has(Fault::HttpsEmpty)) {
        res.status = 200;
        res.set_content("", "application/json");
        return true;
    }
    if (options_.Has(Fault::Https500)) {
        res.status = 500;
        Answer(res, "devserver: simulated failure", "text/plain");
        return true;
    }
    return false;
}

void DevServices::HandleInstallInfo(const httplib::Request& req, httplib::Response& res, bool https) {
    Record(req, https);
    if (AnswerHttpsFault(res, https)) return;
    std::string body = InstallAnswer();
    // At most one body fault applies, in this order: with JsonCrLf and AnswerHuge both set, only
    // CR LF is added.
    if (options_.Has(Fault::NotJson)) body = "<html>service unavailable</html>";
    else if (options_.Has(Fault::JsonCrLf)) body += "\r\n";
    else if (options_.Has(Fault::StatusLine)) body = "HTTP/1.1 200 OK\r\n" + body;
    else if (options_.Has(Fault::AnswerHuge)) body = std::string(8u << 20, ' ') + "\r\n" + body;
    Answer(res, body, "application/json");
}

void DevServices::HandleReport(const httplib::Request& req, httplib::Response& res, bool https) {
    Record(req, https);
    if (AnswerHttpsFault(res, https)) return;
    // Checks run in a fixed order: an unknown project gets 400, a wrong sign 403, and a body that
    // is not UTF-8 or not fourteen tab-ended fields 400. The sign is thus tested on the raw body
    // before its shape, and only a report passing all three is appended.
    if (req.get_header_value("projectId") != kProjectId ||
        req.get_header_value("businessId") != kBusinessId) {
        res.status = 400;
        res.set_content("{\"code\":400,\"message\":\"unknown project\"}", "application/json");
        return;
    }
    const std::string sign = req.get_header_value("sign");
    if (sign != ExpectedReportSign(options_.secret, req.body)) {
        res.status = 403;
        res.set_content("{\"code\":403,\"message\":\"sign mismatch\"}", "application/json");
        return;
    }
    std::vector<std::string> fields;
    if (!IsUtf8(req.body) || !SplitReport(req.body, &fields)) {
        res.status = 400;
        res.set_content("{\"code\":400,\"message\":\"malformed report\"}", "application/json");
        return;
    }
    Json::Value entry;
    entry["scheme"] = https ? "https" : "http";
    entry["sign"] = sign;
    Json::Value list(Json::arrayValue);
    for (const std::string& field : fields) list.append(field);
    entry["fields"] = list;
    reports_.Append(entry);
    Answer(res, "{\"code\":0,\"message\":\"ok\"}", "application/json");
}

SendPlan DevServices::PlanPackageAnswer(bool* other) {
    // One count per package answer that gets this far, 404 and 416 excluded; with change-after=3,
    // answers 1 to 3 send the file and every later one its inverse.
    const unsigned request = ++packageRequests_;
    *other = options_.changeAfter != 0 && request > options_.changeAfter;
    SendPlan plan;
    plan.invert = *other;
    plan.dropHalfway = options_.Has(Fault::PackageDrop);
    if (options_.Has(Fault::PackageSlow)) {
        // slowMs is spread over the file's 64 KiB pieces, at most 100 ms each: 1 MiB is 16 pieces,
        // 2000 / 16 = 125, so 100 ms; an empty file counts as one piece.
        const uint64_t pieces = std::max<uint64_t>(1, (package_.size + kPieceSize - 1) / kPieceSize);
        plan.pauseMs = static_cast<unsigned>(std::min<uint64_t>(100, options_.slowMs / pieces));
    }
    plan.bytesPerSecond = options_.throttle;
    return plan;
}

void DevServices::HandlePackage(const httplib::Request& req, httplib::Response& res, bool https) {
    Record(req, https);
    if (!havePackage_ || options_.Has(Fault::Package404)) {
        res.status = 404;
        res.set_content("<html><body>404 Not Found</body></html>", "text/html");
        return;
    }
    if (options_.Has(Fault::NoRange)) {
        // The library answers a Range by itself; a server that knows none ignores it.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.status = 200;
    } else {
        res.set_header("Accept-Ranges", "bytes");
    }
    if (!RangesSatisfiable(req, package_.size)) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(package_.size));
        return;
    }
    bool other = false;
    SendPlan plan = PlanPackageAnswer(&other);
    uint64_t shift = 0;
    uint64_t answerLength = package_.size;
    // Only a single range with an explicit start is shifted: bytes=100-199 gets 101-199, 99 bytes,
    // labelled so, and bytes=100- runs to the last byte. When the shift leaves nothing, as for
    // bytes=100-100, the ranges are still cleared and the whole file goes out.
    if (options_.Has(Fault::BadRange) && req.ranges.size() == 1 && req.ranges[0].first >= 0) {
        // Another range than the one asked for, labelled as what it is.
        const auto first = static_cast<uint64_t>(req.ranges[0].first) + 1;
        const uint64_t last = req.ranges[0].second < 0 ? package_.size - 1 : static_cast<uint64_t>(req.ranges[0].second);
        const_cast<httplib::Request&>(req).ranges.clear();
        if (first <= last) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                std::to_string(package_.size));
            shift = first;
            answerLength = last - first + 1;
        }
    }
    char etag[32];
    // The served file's CRC in eight hex digits plus the size in hex, so the file and its inverse,
    // equal in size, carry different tags.
    std::snprintf(etag, sizeof etag, "\"%08x-%llx\"", other ? package_.invertedCrc : package_.crc,
                  static_cast<unsigned long long>(package_.size));
    res.set_header("ETag", etag);
    const PackageFile& package = package_;
    const uint64_t cutAfter = options_.dropAt;
    const bool cutEach = options_.dropEach;
    std::atomic<bool>* cutOnce = &cutOnce_;
    res.set_content_provider(
        static_cast<size_t>(answerLength), "application/octet-stream",
        [&package, plan, cutAfter, cutEach, cutOnce, shift](size_t at, size_t length, httplib::DataSink& sink) mutable {
            const uint64_t offset = shift + at;
            // Decided when the answer's bytes start: only an answer longer than the cut is cut.
            if (cutAfter != 0 && length > cutAfter && (cutEach || !cutOnce->exchange(true))) {
                plan.cutAfter = cutAfter;
            }
            uint64_t sent = 0;
            const bool whole = SendPackageRange(package, offset, length, plan, sink, &sent);
            // Benchmarks add these up: the bytes a download cost the server.
            std::printf("package answer sent %llu bytes\n", static_cast<unsigned long long>(sent));
            std::fflush(stdout);
            return whole;
        });
}

void DevServices::HandleAgreement(const httplib::Request& req, httplib::Response& res, bool https) {
    Record(req, https);
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户协议</title></head>"
        "<body><h1>Orvane云电脑 用户协议</h1><p>开发服务器提供的示例协议文本。</p></body></html>",
        "text/html; charset=utf-8");
}

void DevServices::Register(httplib::Server& server, bool https) {
    using httplib::Request;
    using httplib::Response;
    server.Post("/pc/UpdateRequest",
                [this, https](const Request& q, Response& r) { HandleInstallInfo(q, r, https); });
    server.Post("/commonReport/report",
                [this, https](const Request& q, Response& r) { HandleReport(q, r, https); });
    server.Get("/pc/getAgreement",
               [this, https](const Request& q, Response& r) { HandleAgreement(q, r, https); });
    // The package is routed at the announced path and at one fixed path. Route patterns are
    // regular expressions, so metacharacters are escaped: "/download/pkg.7z" becomes
    // "/download/pkg\.7z".
    for (const std::string& path : {PackagePath(), std::string("/person/cloud_pc.7z")}) {
        server.Get(std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"),
                   [this, https](const Request& q, Response& r) { HandlePackage(q, r, https); });
    }
    if (options_.latencyMs != 0) {
        const unsigned latency = options_.latencyMs;
        // Runs before routing for every request, known path or not; returning Unhandled lets
        // routing go on after the pause.
        server.set_pre_routing_handler([latency](const Request&, Response&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(latency));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    // Prints one line per request with its final status, flushed at once.
    server.set_logger([https](const Request& q, const Response& r) {
        std::printf("%s %s %s -> %d\n", https ? "https" : "http", q.method.c_str(), q.path.c_str(), r.status);
        std::fflush(stdout);
    });
}
