// The development server itself: what the other suites rely on when they talk to it.
#include <gtest/gtest.h>

#include "platform/detail/HttpLib.h"
#include <openssl/evp.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvane/BuildConfig.h"
#include "support/DevServer.h"
#include "support/NetNamespace.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"

namespace {

using testing_support::DevServer;
using testing_support::ReadFileBytes;

// CA certificate used to verify the development server's HTTPS certificate.
constexpr char kCaFile[] = ORVANE_BINARY_DIR "/devca/ca.pem";
// 300 KiB plus 17 bytes, which is 307217; the range tests rely on this being above 300000 and
// below 999999.
constexpr size_t kPackageSize = 300 * 1024 + 17;

// Loopback on port 443 with verification on, so a request succeeds only when the server's
// certificate chains to kCaFile; the connection timeout is 5 seconds.
std::unique_ptr<httplib::SSLClient> HttpsClient() {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", 443);
    client->set_ca_cert_path(kCaFile);
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    return client;
}

// Plain HTTP on loopback port 80, with the same connection timeout.
std::unique_ptr<httplib::Client> HttpClient() {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", 80);
    client->set_connection_timeout(5);
    return client;
}

// On a parse failure the value is returned as the parser left it; ok, when given, tells whether
// parsing succeeded.
Json::Value ParseJson(const std::string& text, bool* ok = nullptr) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    const bool parsed = Json::parseFromStream(builder, in, &value, &errors);
    if (ok != nullptr) *ok = parsed;
    return value;
}

// Upper-case hex with two digits per byte, so a 16-byte MD5 digest gives 32 characters and a byte
// 0x0A becomes "0A".
std::string Md5Upper(const std::string& text) {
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

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        package_ = root_.path() + "/pkg.7z";
        testing_support::WriteTestPackage(package_, kPackageSize);
        bytes_ = ReadFileBytes(package_);
    }

    // The package and version always come first, and extra arguments such as --fault follow them.
    void Start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--package", package_, "--version", "3.1.0.7"});
        ASSERT_TRUE(server_.Start(args)) << server_.Output();
    }

    // Declared before server_, so the root exists when the server is built from its path and is
    // destroyed after the server.
    testing_support::ScopedSystemRoot root_;
    DevServer server_{root_.path()};
    std::string package_;
    std::string bytes_;
};

TEST_F(DevServerTest, InstallAnswerDescribesThePackageFile) {
    Start();
    // Both schemes must give the same answer.
    for (bool https : {true, false}) {
        auto res = https ? HttpsClient()->Post("/pc/UpdateRequest", "{}", "application/json")
                         : HttpClient()->Post("/pc/UpdateRequest", "{}", "application/json");
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        const Json::Value answer = ParseJson(res->body);
        EXPECT_TRUE(answer["isSuccess"].asBool());
        EXPECT_EQ(answer["data"]["state"].asString(), "1");
        EXPECT_EQ(answer["data"]["version"].asString(), "3.1.0.7");
        EXPECT_EQ(answer["data"]["size"].asString(), std::to_string(kPackageSize));
        // crc32(0, Z_NULL, 0) gives zlib's starting value; the answer must carry the whole file's
        // CRC in decimal.
        const uLong crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes_.data()),
                                static_cast<uInt>(bytes_.size()));
        EXPECT_EQ(answer["data"]["crc"].asString(), std::to_string(crc));
        // The download URL is https even when the answer came over plain HTTP.
        EXPECT_EQ(answer["data"]["downUrl"].asString(), "https://127.0.0.1/download/pkg.7z");
    }
}

TEST_F(DevServerTest, ServesThePackageOverBothSchemesWithRanges) {
    Start();
    auto whole = HttpsClient()->Get("/download/pkg.7z");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_TRUE(whole->body == bytes_);
    // A second path serves the same file over plain HTTP.
    auto standalone = HttpClient()->Get("/person/cloud_pc.7z");
    ASSERT_TRUE(standalone);
    EXPECT_TRUE(standalone->body == bytes_);

    // Range ends are inclusive, so 1000-1999 is 1000 bytes, answered with 206 and a Content-Range
    // header.
    auto part = HttpsClient()->Get("/download/pkg.7z", {{"Range", "bytes=1000-1999"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 1000-1999/" + std::to_string(kPackageSize));
    EXPECT_TRUE(part->body == bytes_.substr(1000, 1000));

    // An open-ended range runs from byte 300000 to the end, which here is the last 7217 bytes.
    auto tail = HttpClient()->Get("/download/pkg.7z", {{"Range", "bytes=300000-"}});
    ASSERT_TRUE(tail);
    EXPECT_TRUE(tail->body == bytes_.substr(300000));

    // The start lies past the 307217-byte end, so the answer is 416.
    auto beyond = HttpClient()->Get("/download/pkg.7z", {{"Range", "bytes=999999-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
}

TEST_F(DevServerTest, AcceptsSignedReportsAndRefusesOthers) {
    Start();
    std::string line = "2024.01.02 03:04:05\trun\t\t\t\t10.0.0.7\t\t28\t1\t\t\t\t\t\t";
    // The sign is the upper-case MD5 of the secret, projectId|businessId|, the body, and the
    // secret again, using the same header values the request sends.
    const std::string sign = Md5Upper(std::string(ORVANE_REPORT_SECRET) + "Pellmora|TessavinLine2|" +
                                      line + ORVANE_REPORT_SECRET);
    httplib::Headers headers = {{"businessId", "TessavinLine2"}, {"projectId", "Pellmora"}, {"sign", sign}};
    auto good = HttpsClient()->Post("/commonReport/report", headers, line, "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);

    // Changing one character of the sign gives 403.
    headers = {{"businessId", "TessavinLine2"}, {"projectId", "Pellmora"}, {"sign", "0" + sign.substr(1)}};
    auto forged = HttpClient()->Post("/commonReport/report", headers, line, "application/json");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);

    // Without projectId the answer is 400.
    headers = {{"businessId", "TessavinLine2"}, {"sign", sign}};
    auto anonymous = HttpClient()->Post("/commonReport/report", headers, line, "application/json");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 400);

    // Only the accepted report is recorded, together with the scheme it came over.
    const auto reports = server_.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["scheme"].asString(), "https");
    ASSERT_EQ(reports[0]["fields"].size(), 14u);
    EXPECT_EQ(reports[0]["fields"][0].asString(), "2024.01.02 03:04:05");
    EXPECT_EQ(reports[0]["fields"][5].asString(), "10.0.0.7");
    EXPECT_EQ(reports[0]["fields"][8].asString(), "1");
}

TEST_F(DevServerTest, RecordsEveryRequestWithBodyAndHeaders) {
    Start();
    // The body has uneven spacing and raw non-ASCII bytes, and the server must record it byte for
    // byte.
    const std::string body = std::string("{\"channelNo\" :  \"\xB1\xED\"}", 22);
    auto res = HttpClient()->Post("/pc/UpdateRequest", {{"X-Probe", "1"}}, body, "application/json");
    ASSERT_TRUE(res);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "http");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/pc/UpdateRequest");
    EXPECT_EQ(requests[0].body, body);
    // The sent header is X-Probe and it is read back as x-probe, so header lookup must ignore
    // case.
    EXPECT_EQ(requests[0].Header("x-probe"), "1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
}

// A --fault name paired with the check that its install answer must pass.
struct AnswerFault {
    const char* fault;
    std::function<void(const std::string& body)> check;
};

TEST_F(DevServerTest, InstallAnswerFaults) {
    const AnswerFault cases[] = {
        {"not-json", [](const std::string& b) { bool ok = true; ParseJson(b, &ok); EXPECT_FALSE(ok) << b; }},
        {"json-crlf", [](const std::string& b) {
             // json-crlf: the body ends in CR LF.
             ASSERT_GE(b.size(), 2u);
             EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
         }},
        {"status-line", [](const std::string& b) {
             // status-line: the text after the last CR LF must still be a successful answer.
             const size_t split = b.rfind("\r\n");
             ASSERT_NE(split, std::string::npos);
             EXPECT_TRUE(ParseJson(b.substr(split + 2))["isSuccess"].asBool());
         }},
        {"size-zero", [](const std::string& b) { EXPECT_EQ(ParseJson(b)["data"]["size"].asString(), "0"); }},
        {"state-zero", [](const std::string& b) { EXPECT_EQ(ParseJson(b)["data"]["state"].asString(), "0"); }},
        {"not-success", [](const std::string& b) { EXPECT_FALSE(ParseJson(b)["isSuccess"].asBool()); }},
        {"size-nan", [](const std::string& b) {
             const std::string size = ParseJson(b)["data"]["size"].asString();
             // size-nan: the size is empty or does not start with a digit.
             EXPECT_TRUE(size.empty() || !std::isdigit(static_cast<unsigned char>(size[0]))) << size;
         }},
    };
    for (const AnswerFault& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each fault server works in its own directory under the root.
        std::filesystem::create_directories(root_.path() + "/" + c.fault);
        DevServer server(root_.path() + "/" + c.fault);
        // Unlike Start, this passes no --version.
        ASSERT_TRUE(server.Start({"--package", package_, "--fault", c.fault})) << server.Output();
        auto res = HttpClient()->Post("/pc/UpdateRequest", "{}", "application/json");
        ASSERT_TRUE(res);
        c.check(res->body);
        // Stopped inside the loop so that the next case can listen on ports 443 and 80 again.
        EXPECT_EQ(server.Stop(), 0);
    }
}

TEST_F(DevServerTest, WrongCrcDiffersFromThePackage) {
    Start({"--fault", "wrong-crc"});
    auto res = HttpClient()->Post("/pc/UpdateRequest", "{}", "application/json");
    ASSERT_TRUE(res);
    const uLong crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes_.data()),
                            static_cast<uInt>(bytes_.size()));
    EXPECT_NE(ParseJson(res->body)["data"]["crc"].asString(), std::to_string(crc));
}

TEST_F(DevServerTest, HttpsFaultsLeavePlainHttpAlone) {
    struct Case {
        const char* fault;
        bool httpsAnswers;
        int httpsStatus;
        bool httpsBodyEmpty;
    };
    // https-refused gives no HTTPS answer at all; the other two answer with the listed status and
    // body.
    const Case cases[] = {{"https-empty", true, 200, true}, {"https-500", true, 500, false}, {"https-refused", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::filesystem::create_directories(root_.path() + "/" + c.fault);
        DevServer server(root_.path() + "/" + c.fault);
        ASSERT_TRUE(server.Start({"--package", package_, "--fault", c.fault})) << server.Output();
        auto secure = HttpsClient()->Post("/pc/UpdateRequest", "{}", "application/json");
        ASSERT_EQ(static_cast<bool>(secure), c.httpsAnswers);
        if (secure) {
            EXPECT_EQ(secure->status, c.httpsStatus);
            EXPECT_EQ(secure->body.empty(), c.httpsBodyEmpty);
        }
        // Plain HTTP must keep answering normally under every HTTPS fault.
        auto plain = HttpClient()->Post("/pc/UpdateRequest", "{}", "application/json");
        ASSERT_TRUE(plain);
        EXPECT_TRUE(ParseJson(plain->body)["isSuccess"].asBool());
        server.Stop();
    }
}

TEST_F(DevServerTest, PackageFaults) {
    Start({"--fault", "package-drop"});
    std::string received;
    // The receiver appends each piece and always continues; the fault cuts the transfer short, so
    // the request fails.
    auto dropped = HttpClient()->Get("/download/pkg.7z", [&](const char* data, size_t n) {
        received.append(data, n);
        return true;
    });
    EXPECT_FALSE(dropped);
    EXPECT_LT(received.size(), bytes_.size());
    // What did arrive must be a prefix of the package.
    EXPECT_TRUE(bytes_.compare(0, received.size(), received) == 0);
    server_.Stop();

    // Each later server has its own directory; server_ was stopped above so its ports are free.
    DevServer missing(root_.path() + "/m");
    std::filesystem::create_directories(root_.path() + "/m");
    ASSERT_TRUE(missing.Start({"--package", package_, "--fault", "package-404"})) << missing.Output();
    auto notFound = HttpsClient()->Get("/download/pkg.7z");
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->status, 404);
    missing.Stop();

    DevServer slow(root_.path() + "/s");
    std::filesystem::create_directories(root_.path() + "/s");
    // With package-slow at 200 the whole file must still arrive intact.
    ASSERT_TRUE(slow.Start({"--package", package_, "--fault", "package-slow", "--slow-ms", "200"})) << slow.Output();
    auto late = HttpsClient()->Get("/person/cloud_pc.7z");
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->body == bytes_);
}

TEST_F(DevServerTest, SaysWhereItListensAndStopsOnSigterm) {
    Start();
    const std::string output = server_.Output();
    EXPECT_NE(output.find("listening on https://127.0.0.1:443"), std::string::npos) << output;
    EXPECT_NE(output.find("listening on http://127.0.0.1:80"), std::string::npos) << output;
    EXPECT_EQ(server_.Stop(), 0);
    EXPECT_NE(server_.Output().find("stopped"), std::string::npos);
}

// A stop signal ends the server whenever it comes: while it starts, the moment it says
// "ready" (its listening loops may not have begun yet), and in the middle of a transfer.
TEST_F(DevServerTest, EndsOnSigtermAtAnyMoment) {
    struct Moment {
        const char* name;
        int afterLaunchMs;  // -1: as soon as "ready" is printed
    };
    const Moment moments[] = {
        {"at once", 0}, {"while starting", 3}, {"later while starting", 15},
        {"at ready", -1}, {"at ready again", -1}, {"at ready a third time", -1},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        DevServer server(root_.path());
        ASSERT_TRUE(server.Launch({"--package", package_}));
        if (moment.afterLaunchMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(moment.afterLaunchMs));
        } else {
            ASSERT_TRUE(testing_support::WaitUntil(
                [&] { return server.Output().find("orvane-devserver: ready") != std::string::npos; },
                std::chrono::seconds(15), std::chrono::milliseconds(0)))
                << server.Output();
        }
        const int code = server.Stop();
        // NeededKill must be false at every moment, so the signal alone ended the server.
        EXPECT_FALSE(server.NeededKill()) << server.Output();
        // Before its handler is in place the signal's default action ends it (-1).
        if (moment.afterLaunchMs < 0) {
            EXPECT_EQ(code, 0) << server.Output();
        }
    }
}

TEST_F(DevServerTest, EndsOnSigtermInTheMiddleOfASlowTransfer) {
    // 100 pieces with 100 ms between them: ten seconds of sending.
    const std::string big = root_.path() + "/big.7z";
    // 100 × 64 × 1024 is 6553600 bytes.
    testing_support::WriteTestPackage(big, 100 * 64 * 1024);
    ASSERT_TRUE(server_.Start({"--package", big, "--fault", "package-slow", "--slow-ms", "10000"}))
        << server_.Output();
    std::atomic<bool> receiving{false};
    std::thread download([&] {
        auto client = HttpClient();
        // The read timeout is longer than the ten-second transfer, so only the server's stop can
        // end it.
        client->set_read_timeout(30);
        client->Get("/download/big.7z", [&](const char*, size_t) {
            receiving = true;
            return true;
        });
    });
    // The stop is sent only once data flows, so it lands mid-transfer; started is checked after
    // join because returning early would destroy a thread that can still be joined.
    const bool started = testing_support::WaitUntil([&] { return receiving.load(); }, std::chrono::seconds(15));
    EXPECT_EQ(server_.Stop(), 0) << server_.Output();
    EXPECT_FALSE(server_.NeededKill()) << server_.Output();
    download.join();
    EXPECT_TRUE(started);
    EXPECT_NE(server_.Output().find("stopped"), std::string::npos) << server_.Output();
}

TEST_F(DevServerTest, ExitsWithAClearMessageWhenThePortIsTaken) {
    Start();
    std::filesystem::create_directories(root_.path() + "/second");
    DevServer second(root_.path() + "/second");
    // Same ports as the running server, so Start fails and the output names the port.
    EXPECT_FALSE(second.Start({"--package", package_}));
    EXPECT_NE(second.Output().find("cannot listen on 127.0.0.1:443"), std::string::npos) << second.Output();
}

}  // namespace
