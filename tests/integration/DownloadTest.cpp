/*
 * Exercises the package download functions against the development server inside a private
 * network, using a 3 MiB random package, recorded message boxes, progress pairs and the scheme of
 * each request. The cases are a verified HTTPS download, a fallback to HTTP when the CA bundle is
 * missing, transfers that fail on both schemes with -2, a stale target emptied by a refused HTTPS
 * attempt, an unopenable target that gives -1 with a box and no traffic, and a failed write that
 * stops after one HTTPS attempt.
 */
#include "comm/HttpLibDownLoad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Staging.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/NetNamespace.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DevServer;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kHost[] = "127.0.0.1";
constexpr char kPath[] = "/download/cloud_pc.7z";
constexpr wchar_t kTarget[] = L"C:\\Program Files\\ZeruvoRedur\\tmpClient";

// The package host of the development server on loopback in the test's own network,
// and a package of a few MiB for it to serve.
class DownloadTest : public ::testing::Test {
protected:
    // The test is skipped without a private network. 3u << 20 is 3145728 bytes, seeded with 11 so
    // that the content repeats, and the install directory is created so that kTarget can be
    // opened. Boxes are kept as (text, caption).
    void SetUp() override {
        std::string why;
        if (!testing_support::EnterPrivateNetwork(&why)) GTEST_SKIP() << "no private network: " << why;
        package_.resize(3u << 20);
        std::mt19937 random(11);
        for (char& c : package_) c = static_cast<char>(random());
        packagePath_ = root_.path() + "/serve/cloud_pc.7z";
        WriteFileBytes(packagePath_, package_);
        fs::create_directories(root_.Native(L"C:\\Program Files\\ZeruvoRedur"));
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& box) {
            boxes_.emplace_back(box.text, box.caption);
            return platform::DialogResult::Ok;
        });
    }
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    // With no arguments the server only gets --package, serving the package unchanged.
    void Serve(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--package", packagePath_});
        ASSERT_TRUE(server_.Start(args)) << server_.Output();
    }
    // Lists the scheme of every request the server saw, whatever its method, in arrival order.
    std::vector<std::string> Schemes() const {
        std::vector<std::string> schemes;
        for (const auto& request : server_.Requests()) schemes.push_back(request.scheme);
        return schemes;
    }
    std::string Target() const { return ReadFileBytes(root_.Native(kTarget)); }

    // Runs a download with its progress recorded.
    template <typename Download>
    int Run(Download download) {
        progress_.clear();
        return download([this](uint64_t total, uint64_t current) {
            progress_.emplace_back(total, current);
            return 0;
        });
    }
    // The target parameter lets a test pass a path that cannot be opened.
    int Muti(const std::wstring& target = kTarget) {
        return Run([&](const DownloadProgressFn& p) { return httplib_down_muti(kHost, kPath, target, p); });
    }

    ScopedSystemRoot root_;
    DevServer server_{root_.path()};
    std::string package_;
    std::string packagePath_;
    std::vector<std::pair<std::wstring, std::wstring>> boxes_;
    std::vector<std::pair<uint64_t, uint64_t>> progress_;
    testing_support::LogCapture log_{root_};
};

TEST_F(DownloadTest, VerifiedHttpsWritesThePackageAndReportsEveryChunk) {
    ASSERT_TRUE(StageCaBundle());
    Serve();
    ASSERT_EQ(0, Muti());
    EXPECT_TRUE(Target() == package_);
    EXPECT_THAT(Schemes(), ElementsAre("https"));
    EXPECT_TRUE(boxes_.empty());

    // With 3145728 bytes, more than 10 calls shows progress is reported per chunk; each current
    // must grow strictly, total must be the package size, and the last current must equal it.
    ASSERT_GT(progress_.size(), 10u);  // one call per chunk, not one per download
    uint64_t previous = 0;
    for (const auto& [total, current] : progress_) {
        EXPECT_EQ(package_.size(), total);
        EXPECT_GT(current, previous);
        previous = current;
    }
    EXPECT_EQ(package_.size(), progress_.back().second);
}

TEST_F(DownloadTest, WithoutBundleHttpsFailsVerificationAndHttpFollows) {
    Serve();
    // No cacert.pem in the temp directory means HTTPS has no bundle; the missing file and the
    // switch to HTTP are each logged exactly once.
    ASSERT_FALSE(fs::exists(root_.Native(platform::GetTempDirectory() + L"cacert.pem")));
    ASSERT_EQ(0, Muti());
    EXPECT_TRUE(Target() == package_);
    EXPECT_THAT(Schemes(), ElementsAre("http"));  // the handshake never got to a request
    EXPECT_EQ(1u, log_.Count(L"[Error]|can not find cacert file"));
    EXPECT_EQ(1u, log_.Count(L"[Info]|https down load  turn to http"));

    const int https = Run([&](const DownloadProgressFn& p) {
        return httplib_down_https(kHost, kPath, kTarget, "", p);
    });
    // Called alone with an empty fourth argument, httplib_down_https has no HTTP fallback and
    // returns -2.
    EXPECT_EQ(-2, https);
}

// Transfers that bring no package: HTTPS gives -2, HTTP is tried and gives -2 too, where
// either used to count as done and left the CRC check to find an error page or a torso.
struct FailedTransfer {
    // serverArgs are the fault options (no server is started when empty), schemes is the expected
    // request order, and logged is text the log must contain.
    const char* name;
    std::vector<std::string> serverArgs;  // empty: no server listens
    std::vector<std::string> schemes;     // of the package requests
    const wchar_t* logged;                // the cause in the day log
};

void PrintTo(const FailedTransfer& c, std::ostream* os) { *os << c.name; }

class FailedTransferTest : public DownloadTest, public ::testing::WithParamInterface<FailedTransfer> {};

TEST_P(FailedTransferTest, IsADownloadFailureOnBothSchemes) {
    const FailedTransfer& c = GetParam();
    ASSERT_TRUE(StageCaBundle());
    if (!c.serverArgs.empty()) Serve(c.serverArgs);
    EXPECT_EQ(-2, Muti());
    EXPECT_EQ(1u, log_.Count(L"[Info]|https down load  turn to http"));
    // The log text is printed on failure, to show which cause was logged instead.
    EXPECT_TRUE(log_.Contains(c.logged)) << WideToUtf8(log_.Text());
    if (!c.serverArgs.empty()) {
        EXPECT_EQ(Schemes(), c.schemes);
    }
    EXPECT_TRUE(boxes_.empty());
    // Every failure leaves fewer bytes than the package; when the transfer was cut, those bytes
    // must be the package's own prefix.
    const std::string got = Target();
    EXPECT_LT(got.size(), package_.size());
    // name is a char pointer, so it is compared as a std::string.
    if (c.name == std::string("DroppedHalfWay")) {
        EXPECT_EQ(package_.substr(0, got.size()), got);
    }
}

// 1572864 in the expected log line is 3145728 / 2, the middle where package-drop cuts each answer.
INSTANTIATE_TEST_SUITE_P(
    Download, FailedTransferTest,
    ::testing::Values(
        FailedTransfer{"NotFound", {"--fault", "package-404"}, {"https", "http"}, L"package answer status 404"},
        // Cut at the middle on every request: the first try and five from there per scheme.
        FailedTransfer{"DroppedHalfWay", {"--fault", "package-drop"},
                       {"https", "https", "https", "https", "https", "https", "https",
                        "http", "http", "http", "http", "http", "http", "http"},
                       L"package transfer broke at 1572864, again from there"},
        FailedTransfer{"NothingListens", {}, {}, L"package transfer failed"}),
    [](const ::testing::TestParamInfo<FailedTransfer>& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, HttpsRefusedLeavesAnEmptyFileOfAnEarlierRun) {
    ASSERT_TRUE(StageCaBundle());
    // No server is started; the stale content must be gone afterwards, so the target is emptied
    // even though no byte arrives and no progress is reported.
    WriteFileBytes(root_.Native(kTarget), "stale bytes of an earlier run");
    const int https = Run([&](const DownloadProgressFn& p) {
        return httplib_down_https(kHost, kPath, kTarget, "cacert.pem", p);
    });
    EXPECT_EQ(-2, https);
    EXPECT_EQ("", Target());
    EXPECT_TRUE(progress_.empty());
}

TEST_F(DownloadTest, TargetThatCannotBeOpenedIsReportedWithoutTraffic) {
    Serve();
    // The open failure is reported before any connection: one box with its errno and last-error
    // values, and no request at the server.
    ASSERT_EQ(-1, Muti(L"C:\\missing directory\\tmpClient"));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(L"open file write failed errno:2 get last err:3", boxes_[0].first);
    EXPECT_EQ(L"错误", boxes_[0].second);
    EXPECT_TRUE(server_.Requests().empty());

    boxes_.clear();
    // An empty target path is refused in the same way, with a box and no request.
    const int http = Run([&](const DownloadProgressFn& p) { return httplib_down_http(kHost, kPath, L"", p); });
    EXPECT_EQ(-1, http);
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(L"path is empty", boxes_[0].first);
    EXPECT_TRUE(server_.Requests().empty());
}

// A disk that fills up: the transfer stops at the failed write and the download says the
// file could not be written, instead of success with a short file.
TEST_F(DownloadTest, FailedWriteStopsTheTransfer) {
    ASSERT_TRUE(StageCaBundle());
    Serve();
    const std::string target = root_.Native(kTarget);
    // The 1 MiB file-size limit applies inside the child; it returns 90 if the limit cannot be set
    // and 91 if the result or the box is wrong, so only 0 means the expected failure.
    testing_support::ChildProcess child([&] {
        if (!testing_support::LimitFileSize(1u << 20)) return 90;
        // A null progress function is accepted here.
        const int result = httplib_down_muti(kHost, kPath, kTarget, nullptr);
        return result == -1 && boxes_.size() == 1 &&
                       boxes_[0].first.rfind(L"write file failed errno:", 0) == 0
                   ? 0
                   : 91;
    });
    EXPECT_EQ(0, child.Wait());
    // A write failure ends the download without a second attempt, including the HTTP fallback, and
    // the file stays within the 1 MiB limit.
    EXPECT_THAT(Schemes(), ElementsAre("https"));  // no second attempt
    EXPECT_LE(fs::file_size(target), 1u << 20);
}

}  // namespace
