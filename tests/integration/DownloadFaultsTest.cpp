// The package download against the development server's network faults: broken
// transfers continued with ranges, servers that ignore or garble ranges or change the file,
// hosts that send more than announced, parallel ranges, and a partial package continued
// by a later run.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/Staging.h"
#include "comm/HttpLibDownLoad.h"
#include "comm/download/DownloadSession.h"
#include "comm/download/ResumeRecord.h"
#include "platform/Dialogs.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/LogCapture.h"
#include "support/NetNamespace.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DevServer;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// kHost and kPath are what the download functions are given, while kUrl is their https form,
// carried only in the announcement; PartialPackage changes just this URL to make an announcement
// that names another package.
constexpr char kHost[] = "127.0.0.1";
constexpr char kPath[] = "/download/cloud_pc.7z";
constexpr char kUrl[] = "https://127.0.0.1/download/cloud_pc.7z";
constexpr wchar_t kTarget[] = L"C:\\Orvane\\tmpClient";
// 1 << 20 is 1048576, so 3 * kMiB is 3145728 bytes, and 3145727, its last byte index, ends every
// Range header expected below.
constexpr uint64_t kMiB = 1 << 20;

// Flipping every bit gives content of the same size that differs from the package in each byte, so
// the OtherFile check fails on any file that mixes bytes of the two.
std::string Inverted(std::string bytes) {
    for (char& c : bytes) c = static_cast<char>(~c);
    return bytes;
}

// CRC-32 seeded with zlib's initial value, widened to the announcement's int64_t field; the uInt
// length holds the sizes used here (at most 20 MiB).
int64_t Crc(const std::string& bytes) {
    return static_cast<int64_t>(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                      static_cast<uInt>(bytes.size())));
}

class DownloadFaults : public ::testing::Test {
protected:
    // The CA bundle is staged so that verified HTTPS can succeed, and C:\Orvane is created so that
    // the target can be opened; every message box is recorded and answered Ok, and the
    // parameterized tests expect none.
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        ASSERT_TRUE(StageCaBundle());
        fs::create_directories(root_.Native(L"C:\\Orvane"));
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            return platform::DialogResult::Ok;
        });
    }
    // Removes the handler so that the lambda holding this is not called after the fixture is gone.
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    // The fixed seed gives the same bytes on every run, so a failure repeats; the file is written
    // where Serve tells the server to find its package.
    void MakePackage(size_t size) {
        package_.resize(size);
        std::mt19937 random(7);
        for (char& c : package_) c = static_cast<char>(random());
        packagePath_ = root_.path() + "/serve/cloud_pc.7z";
        WriteFileBytes(packagePath_, package_);
    }
    // --package goes first, so each fault list serves the package made by MakePackage.
    void Serve(std::vector<std::string> args) {
        args.insert(args.begin(), {"--package", packagePath_});
        ASSERT_TRUE(server_.Start(args)) << server_.Output();
    }
    PackageAnnouncement Announced() const {
        return PackageAnnouncement{kUrl, static_cast<int64_t>(package_.size()), Crc(package_)};
    }
    // The announcement lets the downloader check size and CRC; each progress call is appended as
    // (total, current) and answered with 0.
    int Download(const PackageAnnouncement& announced) {
        return httplib_down_muti(kHost, kPath, kTarget, [this](uint64_t total, uint64_t current) {
            shown_.emplace_back(total, current);
            return 0;
        }, announced);
    }
    // Only GET requests count as package requests, so other methods never change the counts
    // compared with FaultCase::gets.
    std::vector<testing_support::RecordedRequest> Gets() const {
        std::vector<testing_support::RecordedRequest> gets;
        for (const auto& r : server_.Requests()) {
            if (r.method == "GET") gets.push_back(r);
        }
        return gets;
    }
    std::string Target() const { return ReadFileBytes(root_.Native(kTarget)); }
    // Equal neighbours are allowed; a report of 1000000 followed by 0, as a restart from zero
    // could produce, fails.
    bool ProgressNeverGoesBack() const {
        for (size_t i = 1; i < shown_.size(); ++i) {
            if (shown_[i].second < shown_[i - 1].second) return false;
        }
        return true;
    }

    // Members are built in declaration order, so root_ exists before server_ and log_ take its
    // path, and it is destroyed after them.
    testing_support::ScopedSystemRoot root_;
    DevServer server_{root_.path()};
    testing_support::LogCapture log_{root_};
    std::string package_;
    std::string packagePath_;
    std::vector<std::wstring> boxes_;
    std::vector<std::pair<uint64_t, uint64_t>> shown_;
};

// One fault scenario: faults are server arguments, result is the expected return code, and content
// selects which check the target file gets.
struct FaultCase {
    const char* name;
    size_t packageSize;
    std::vector<std::string> faults;
    int result;
    enum Content { Package, OtherFile, NoLargerThanAnnounced } content;
    // An expected count of 0 switches to the lower bound of 8 in the test body.
    size_t gets;                    // package requests over both schemes (0: not counted)
    std::vector<std::string> ranges;  // the Range header of each request, in order ("" none;
                                      // nothing: not looked at)
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class DownloadFault : public DownloadFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFault, EndsWithAWholeFileOrAFailure) {
    const FaultCase& c = GetParam();
    MakePackage(c.packageSize);
    Serve(c.faults);
    PackageAnnouncement announced = Announced();
    // Announcing 1000 bytes fewer than served (3145728 - 1000 = 3144728) makes the server send
    // more than announced; the file may hold at most 3144728 bytes afterwards.
    if (c.content == FaultCase::NoLargerThanAnnounced) announced.size -= 1000;

    EXPECT_EQ(Download(announced), c.result) << WideToUtf8(log_.Text());
    const std::string got = Target();
    switch (c.content) {
        // Comparing with == inside EXPECT_TRUE keeps multi-MiB strings out of the failure message;
        // only the size is printed.
        case FaultCase::Package: EXPECT_TRUE(got == package_) << got.size(); break;
        case FaultCase::OtherFile: EXPECT_TRUE(got == Inverted(package_)) << "never a mix of two files"; break;
        case FaultCase::NoLargerThanAnnounced: EXPECT_LE(got.size(), static_cast<size_t>(announced.size)); break;
    }
    const auto gets = Gets();
    if (c.gets != 0) {
        EXPECT_EQ(gets.size(), c.gets);
    } else {
        EXPECT_GE(gets.size(), 8u) << "four connections, each continued at least once";
    }
    if (!c.ranges.empty()) {
        std::vector<std::string> ranges;
        // Each GET contributes its Range header in request order, with "" where none was sent.
        for (const auto& g : gets) ranges.push_back(g.Header("Range"));
        EXPECT_EQ(ranges, c.ranges);
    }
    EXPECT_TRUE(ProgressNeverGoesBack());
    EXPECT_TRUE(boxes_.empty());
}

// drop-at=1000000 cuts an answer after 1000000 bytes, so the next request asks for
// bytes=1000000-3145727, from the first missing byte to the last. With each, every answer is cut
// 1000000 bytes further, giving starts of 2000000 and 3000000. When the server ignores or garbles
// the range, or the file changes, the third request has no Range, which means the download starts
// again from zero.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFault,
    ::testing::Values(
        FaultCase{"CutOnceContinuesFromTheLastByte", 3 * kMiB, {"--fault", "drop-at=1000000"}, 0,
                  FaultCase::Package, 2, {"", "bytes=1000000-3145727"}},
        FaultCase{"CutEveryMegabyteStillArrives", 3 * kMiB, {"--fault", "drop-at=1000000,each"}, 0,
                  FaultCase::Package, 4, {"", "bytes=1000000-3145727", "bytes=2000000-3145727", "bytes=3000000-3145727"}},
        FaultCase{"RangeIgnoredStartsAgainFromZero", 3 * kMiB, {"--fault", "drop-at=1000000", "--fault", "no-range"},
                  0, FaultCase::Package, 3, {"", "bytes=1000000-3145727", ""}},
        FaultCase{"WrongRangeStartsAgainFromZero", 3 * kMiB, {"--fault", "drop-at=1000000", "--fault", "bad-range"},
                  0, FaultCase::Package, 3, {"", "bytes=1000000-3145727", ""}},
        FaultCase{"ChangedFileStartsAgainFromZero", 3 * kMiB,
                  {"--fault", "drop-at=1000000", "--fault", "change-after=1"}, 0, FaultCase::OtherFile, 3,
                  {"", "bytes=1000000-3145727", ""}},
        FaultCase{"LargerThanAnnouncedIsRefused", 3 * kMiB, {}, -2, FaultCase::NoLargerThanAnnounced, 2, {"", ""}},
        // A slow line: a moment into the first answer the rest is shared out over three more
        // connections (where they start depends on that moment).
        FaultCase{"SlowLargePackageOverFourConnections", 20 * kMiB, {"--fault", "throttle=4000000"}, 0,
                  FaultCase::Package, 4, {}},
        FaultCase{"LargePackageWithoutRangesOverOneConnection", 20 * kMiB,
                  {"--fault", "no-range", "--fault", "throttle=4000000"}, 0, FaultCase::Package, 1, {""}},
        FaultCase{"EachConnectionCutHalfWayIsContinuedAlone", 20 * kMiB,
                  {"--fault", "throttle=4000000", "--fault", "drop-at=2621440,each"}, 0, FaultCase::Package, 0, {}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A server that never delivers more than a trickle is given up as a broken transfer.
TEST_F(DownloadFaults, TrickleBelowTheLowSpeedRuleIsABrokenTransfer) {
    // The low-speed rule asks for 64 KiB within a 1.5 s window; a single retry with a 10 ms first
    // pause keeps the failing run short.
    MakePackage(1 * kMiB);
    Serve({"--fault", "throttle=2000"});
    DownloadSettings settings;
    settings.lowSpeedBytes = 64 * 1024;
    settings.lowSpeedWindow = std::chrono::milliseconds(1500);
    settings.retries = 1;
    settings.firstPause = std::chrono::milliseconds(10);
    ProgressRelay progress(nullptr);
    const DownloadTarget target{kHost, kPath, false, {}, kTarget, Announced()};
    DownloadSession session(target, settings, progress);
    // Run returns -2 for the broken transfer, and the log names the low-speed rule as the cause.
    EXPECT_EQ(session.Run(), -2);
    EXPECT_TRUE(log_.Contains(L"package transfer stopped: low speed")) << WideToUtf8(log_.Text());
}

// The package file takes the announced size on the disk before the first byte arrives.
// The server holds its answer far longer than the wait, so only the reservation can give
// the file its size in time; the child is ended with the test.
TEST_F(DownloadFaults, SpaceIsReservedBeforeTheFirstByte) {
    // Running the download in a child keeps the test from waiting on the held answer; WaitUntil
    // polls for up to 20 s until the file exists with all 2 MiB.
    MakePackage(2 * kMiB);
    Serve({"--fault", "latency=120000"});
    testing_support::ChildProcess child([this] { return Download(Announced()); });
    const std::string target = root_.Native(kTarget);
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return fs::exists(target) && fs::file_size(target) == package_.size(); }, std::chrono::seconds(20)));
}

// Killed half way, the next run continues the partial package its record describes;
// another announcement or a damaged record starts from zero.
struct LaterRun {
    const char* name;
    bool sameAnnouncement;
    bool damageRecord;
    bool continues;
};

void PrintTo(const LaterRun& c, std::ostream* os) { *os << c.name; }

class PartialPackage : public DownloadFaults, public ::testing::WithParamInterface<LaterRun> {};

TEST_P(PartialPackage, IsContinuedOnlyWhenItsRecordNamesTheSamePackage) {
    const LaterRun& c = GetParam();
    MakePackage(4 * kMiB);
    // The throttle keeps the transfer slow enough for the first run to be ended part way through.
    Serve({"--fault", "throttle=1000000"});
    const std::wstring record = ResumeRecordPath(kTarget);
    {
        testing_support::ChildProcess first([this] { return Download(Announced()); });
        ResumeRecord r;
        // Waits until the record on disk reports more than 1 MiB done, so the partial package has
        // content worth continuing.
        ASSERT_TRUE(testing_support::WaitUntil(
            [&] { return LoadResumeRecord(record, &r) && r.BytesDone() > kMiB; }, std::chrono::seconds(20)));
    }  // killed
    // Before any variation is applied, the interrupted run must leave a package that is resumable
    // under the same announcement.
    ASSERT_TRUE(HasResumablePackage(kTarget, Announced()));
    if (c.damageRecord) {
        const std::string text = ReadFileBytes(root_.Native(record));
        // Cutting the last 4 bytes of the record is the damage that must make it unusable.
        WriteFileBytes(root_.Native(record), text.substr(0, text.size() - 4));
    }
    PackageAnnouncement announced = Announced();
    // Only the URL changes; size and CRC stay the same, so the URL alone must tell the packages
    // apart.
    if (!c.sameAnnouncement) announced.url += "?v=2";
    EXPECT_EQ(HasResumablePackage(kTarget, announced), c.continues);

    // Requests of the killed run are counted first, so gets[before] is the first request of this
    // run; a Range header there means it continued.
    const size_t before = Gets().size();
    ASSERT_EQ(Download(announced), 0) << WideToUtf8(log_.Text());
    EXPECT_TRUE(Target() == package_);
    const auto gets = Gets();
    ASSERT_GT(gets.size(), before);
    const std::string range = gets[before].Header("Range");
    EXPECT_EQ(!range.empty(), c.continues) << range;
    if (c.continues) {
        // The first progress report of this run must already exceed 1 MiB when the run continues.
        EXPECT_GT(shown_.front().second, kMiB) << "progress starts where the earlier run stopped";
    }
    ResumeRecord done;
    // A finished download leaves its record in place, marked complete; DiscardResumeRecord then
    // removes the file.
    ASSERT_TRUE(LoadResumeRecord(record, &done));
    EXPECT_TRUE(done.Complete());
    DiscardResumeRecord(kTarget);
    EXPECT_FALSE(fs::exists(root_.Native(record)));
}

INSTANTIATE_TEST_SUITE_P(Runs, PartialPackage,
                         ::testing::Values(LaterRun{"SamePackage", true, false, true},
                                           LaterRun{"OtherPackage", false, false, false},
                                           LaterRun{"DamagedRecord", true, true, false}),
                         [](const ::testing::TestParamInfo<LaterRun>& info) { return std::string(info.param.name); });

}  // namespace
