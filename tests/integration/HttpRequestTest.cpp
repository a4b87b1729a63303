// The request helper against the development server on loopback.
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <map>
#include <string>

#include "CommFixture.h"
#include "comm/HttpInstallInfo.h"
#include "comm/HttpLibRequest.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class HttpRequest : public CommFixture {
protected:
    // Starts from an empty string, so an empty result means PostRequest stored nothing; the
    // default host is the loopback address the development server listens on.
    std::string Post(const std::map<std::string, std::string>& headers = {}, const char* host = "127.0.0.1") {
        std::string response;
        HttpInstallInfo::Instance()->PostRequest(host, "/pc/UpdateRequest", headers, "{\"q\": 1}", response);
        return response;
    }
};

// With the CA bundle staged, a single request goes out over https with the JSON content type, and
// neither the missing-bundle error nor the fallback line is logged.
TEST_F(HttpRequest, VerifiedHttpsWithTheEmbeddedCa) {
    ASSERT_TRUE(StageCaBundle());
    StartServer();
    const std::string response = Post();
    EXPECT_NE(response.find("\"isSuccess\":true"), std::string::npos) << response;
    // Requests() lists what the server received, so a size of one also proves there was no second
    // attempt.
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "https");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "{\"q\": 1}");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(log_.Contains(L"can not find cacert file"));
    EXPECT_FALSE(log_.Contains(L"https turn to http"));
}

// The system's CA list lacks the development CA, so the TLS handshake is refused; the helper
// repeats the post over plain http and logs the switch once.
TEST_F(HttpRequest, BundleWithoutTheDevelopmentCaRefusesTheServerAndFallsBackToHttp) {
    WriteFileBytes(TempFile(L"cacert.pem"), ReadFileBytes("/etc/ssl/certs/ca-certificates.crt"));
    StartServer();
    EXPECT_NE(Post().find("\"isSuccess\":true"), std::string::npos);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);  // the refused handshake never became a request
    EXPECT_EQ(requests[0].scheme, "http");
    EXPECT_TRUE(log_.Contains(L"[Info]|https turn to http"));
}

TEST_F(HttpRequest, WithoutABundleTheErrorIsLoggedAndTlsIsStillUsed) {
    // FindCaBundle also looks in the module's directory (see the last test), so a bundle lying
    // there would be found and this case could not be made.
    if (IsFileA(JoinPathA(GetModuleDirectoryA(), "cacert.pem"))) GTEST_SKIP() << "a cacert.pem lies beside the test";
    StartServer();
    // Without any bundle the missing-file error is logged once, yet the exchange still succeeds
    // over https.
    EXPECT_NE(Post().find("\"isSuccess\":true"), std::string::npos);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "https");
    EXPECT_EQ(log_.Count(L"[Error]|can not find cacert file"), 1u);
}

// With the https-empty fault the https answer has an empty body, and the same path and body are
// sent again over http.
TEST_F(HttpRequest, EmptyHttpsBodyIsSentAgainOverHttp) {
    ASSERT_TRUE(StageCaBundle());
    StartServer({"--fault", "https-empty"});
    EXPECT_NE(Post().find("\"isSuccess\":true"), std::string::npos);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].scheme, "https");
    EXPECT_EQ(requests[1].scheme, "http");
    EXPECT_EQ(requests[1].path, requests[0].path);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(log_.Count(L"[Info]|https turn to http"), 1u);
}

// A 500 status with a body counts as an answer: its text is returned as it is, with no http retry.
TEST_F(HttpRequest, ErrorStatusWithABodyIsTheAnswer) {
    ASSERT_TRUE(StageCaBundle());
    StartServer({"--fault", "https-500"});
    EXPECT_EQ(Post(), "devserver: simulated failure");
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_FALSE(log_.Contains(L"https turn to http"));
}

TEST_F(HttpRequest, RefusedHttpsFallsBackToHttp) {
    ASSERT_TRUE(StageCaBundle());
    // The https port refuses the connection, so the only request the server records is the http
    // one.
    StartServer({"--fault", "https-refused"});
    EXPECT_NE(Post().find("\"isSuccess\":true"), std::string::npos);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "http");
}

// A server that drips its answer (2 bytes a second, some 100 s for one answer) holds the
// exchange no longer than its deadline, both attempts together.
TEST_F(HttpRequest, DrippingServerIsGivenUpAtTheDeadline) {
    ASSERT_TRUE(StageCaBundle());
    StartServer({"--fault", "throttle=2"});
    // Post runs on a detached thread, so a helper with no deadline fails this test after 60 s
    // instead of hanging the whole run.
    std::promise<std::string> done;
    std::future<std::string> response = done.get_future();
    std::thread([this, &done] { done.set_value(Post()); }).detach();
    ASSERT_EQ(response.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "still waiting";
    EXPECT_EQ(response.get(), "");
    // Each attempt has its own deadline: one error line for https and one for the http retry, with
    // a single fallback line between them.
    EXPECT_EQ(log_.Count(L"[Error]|request /pc/UpdateRequest given up: deadline"), 2u) << WideToUtf8(log_.Text());
    EXPECT_EQ(log_.Count(L"https turn to http"), 1u);
}

// 1048576 bytes is 1 MiB. The oversized answer is refused on both schemes, which gives two error
// lines and an empty result.
TEST_F(HttpRequest, AnswerBeyondOneMebibyteIsRefused) {
    ASSERT_TRUE(StageCaBundle());
    StartServer({"--fault", "answer-huge"});
    EXPECT_EQ(Post(), "");
    EXPECT_EQ(log_.Count(L"[Error]|answer of /pc/UpdateRequest refused: larger than 1048576 bytes"), 2u)
        << WideToUtf8(log_.Text());
}

TEST_F(HttpRequest, HostAnsweringOnNeitherPortLeavesTheResponseAsItWas) {
    ASSERT_TRUE(StageCaBundle());
    StartServer();  // on 127.0.0.1; nothing answers on 127.0.0.2
    std::string response = "earlier text";
    httplib_request("127.0.0.2", "/pc/UpdateRequest", {}, "{}", response, true);
    httplib_request("127.0.0.2", "/pc/UpdateRequest", {}, "{}", response, false);
    EXPECT_EQ(response, "earlier text");
    EXPECT_EQ(Post({}, "127.0.0.2"), "");
    EXPECT_TRUE(log_.Contains(L"https turn to http"));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpRequest, CallerHeadersGoOutOnePerEntry) {
    ASSERT_TRUE(StageCaBundle());
    StartServer();
    // Each map entry becomes its own header; std::map orders the keys, so the order written here
    // makes no difference.
    Post({{"b", "second"}, {"a", "first"}, {"sign", "ABC"}});
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("a"), "first");
    EXPECT_EQ(requests[0].Header("b"), "second");
    EXPECT_EQ(requests[0].Header("sign"), "ABC");
}

TEST_F(HttpRequest, BundleBesideTheTemporaryDirectoryIsFoundFirst) {
    // Before staging, the result is empty exactly when no cacert.pem lies beside the module; after
    // staging, the copy in the temporary directory is returned, so that directory is searched
    // first.
    EXPECT_EQ(FindCaBundle().empty(), !IsFileA(JoinPathA(GetModuleDirectoryA(), "cacert.pem")));
    ASSERT_TRUE(StageCaBundle());
    const std::string found = FindCaBundle();
    EXPECT_EQ(found, JoinPathA(WideToChs(platform::GetTempDirectory()), "cacert.pem"));
    EXPECT_TRUE(IsFileA(found));
}

}  // namespace
