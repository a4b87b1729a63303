/*
 * Tests the installer's startup sequence against a scoped system root: log setup, staging of
 * embedded data resources into the temporary directory, the single-instance guard, and opening the
 * standalone package address. BoxRecorder swaps in a message box handler, so refusal dialogs are
 * recorded and checked instead of shown. The recorder must outlive the sessions whose boxes it
 * records. A StartupSession holds the single-instance guard while it is alive, so the tests use
 * scopes, reset and child processes to control when another start is refused. Each test gets a
 * fresh root from the fixture, and the temporary directory is resolved through that root.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "app/StandalonePackage.h"
#include "orvane/BuildConfig.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "support/ChildProcess.h"
#include "support/Log.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"
#include "toolkit/headless/ScriptedUser.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;

// Returns the bytes of the embedded DATA resource with this id, sized by SizeofModuleResource.
// When locking yields null the result is empty, so a missing resource compares equal to "".
std::string ResourceBytes(int id) {
    const auto res = platform::FindModuleResource(L"DATA", id);
    const auto* data = static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res)));
    return data ? std::string(data, platform::SizeofModuleResource(res)) : std::string();
}

// Records every message box instead of answering on standard error.
class BoxRecorder {
public:
    BoxRecorder() {
        // The handler answers Ok to every request, so code waiting on a dialog goes on as if the
        // user dismissed it. The lambda captures this, so the recorder must stay where it is while
        // the handler is installed.
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return platform::DialogResult::Ok;
        });
    }
    // Clearing the handler on destruction keeps a later box from writing into a destroyed vector.
    ~BoxRecorder() { platform::SetMessageBoxHandler(nullptr); }
    std::vector<platform::MessageBoxRequest> boxes;
};

class StartupTest : public testing::Test {
protected:
    // Native path of the temporary directory under the scoped root, so no test touches the real
    // directory.
    std::string Temp() const { return root_.Native(platform::GetTempDirectory()); }
    ScopedSystemRoot root_;
};

TEST_F(StartupTest, LogGoesToInstallerDayFilesInTheTemporaryDirectory) {
    // Removing the directory first shows that SetupLog creates it itself.
    fs::remove_all(Temp());
    SetupLog();
    ASSERT_TRUE(fs::is_directory(Temp()));
    const CLog& log = CLog::Instance();
    // These are the exact mask and retention SetupLog is expected to apply; a change to either
    // must be matched here.
    EXPECT_EQ(log.levelMask, 47u);
    EXPECT_EQ(log.daysKept, 7);

    WriteLog(LogLevel::Info, L"StartupTest.cpp", __LINE__, L"Test", L"kept %ls", L"信息");
    // The level mask is expected to filter out this Debug entry, so only the Info line reaches the
    // file.
    WriteLog(LogLevel::Debug, L"StartupTest.cpp", __LINE__, L"Test", L"dropped");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Temp())) names.push_back(entry.path().filename().string());
    // Exactly one file: both entries go to the same day file, named Installer followed by eight
    // digits.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(Installer\d{8}\.log)"))) << names[0];
    const std::string day = ReadFileBytes(Temp() + "/" + names[0]);
    EXPECT_NE(day.find("|[Info]|"), std::string::npos) << day;
    EXPECT_EQ(day.find("dropped"), std::string::npos) << day;
}

TEST_F(StartupTest, StagesTheEmbeddedFilesThatExist) {
    for (const bool withChannel : {true, false}) {
        SCOPED_TRACE(withChannel ? "channel file embedded" : "no channel file");
        fs::remove_all(Temp());
        // The resource pointer is kept so it can be registered again afterwards. Unregistering it
        // stands for a build without the channel file.
        const auto* channel = platform::FindModuleResource(L"DATA", 152);
        if (!withChannel) platform::UnregisterModuleResource(L"DATA", 152);
        {
            // The session is scoped so it ends, releasing the guard, before the next iteration
            // starts another one.
            StartupSession session;
            ASSERT_EQ(session.Start(), StartupResult::Ready);
        }
        // Registering the resource again before the checks lets ResourceBytes(152) find it, both
        // here and in the later iteration.
        if (!withChannel) platform::RegisterModuleResources(channel, 1);
        EXPECT_EQ(ReadFileBytes(Temp() + "/cacert.pem"), ResourceBytes(104));
        EXPECT_EQ(ReadFileBytes(Temp() + "/dat.ini"), ResourceBytes(105));
        // NetLink.dat exists only when its resource was embedded, while the other two files are
        // staged in both cases.
        EXPECT_EQ(fs::exists(Temp() + "/NetLink.dat"), withChannel);
        if (withChannel) {
            EXPECT_EQ(ReadFileBytes(Temp() + "/NetLink.dat"), ResourceBytes(152));
        }
    }
}

// Checks the single box a refused second start shows: the fixed text and caption, the error icon
// and one Ok button.
void ExpectRefused(const BoxRecorder& recorder) {
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, L"安装程序只能运行一个");
    EXPECT_EQ(recorder.boxes[0].caption, L"错误提示");
    EXPECT_EQ(recorder.boxes[0].icon, platform::DialogIcon::Error);
    EXPECT_EQ(recorder.boxes[0].buttons, platform::DialogButtons::Ok);
}

TEST_F(StartupTest, SecondSessionIsRefusedUntilTheFirstEnds) {
    BoxRecorder recorder;
    // Held in a unique_ptr so the first session can be ended partway through the test with reset.
    auto first = std::make_unique<StartupSession>();
    ASSERT_EQ(first->Start(), StartupResult::Ready);
    StartupSession second;
    EXPECT_EQ(second.Start(), StartupResult::AlreadyRunning);
    // A refused start still exits with code 0.
    EXPECT_EQ(StartupSession::ExitCodeOf(StartupResult::AlreadyRunning), 0);
    ExpectRefused(recorder);

    // Ending the first session releases the guard, so the third start succeeds and adds no box;
    // the count stays at 1.
    first.reset();
    StartupSession third;
    EXPECT_EQ(third.Start(), StartupResult::Ready);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST_F(StartupTest, InstallerRunningInAnotherProcessIsNotDisturbed) {
    // Marker files coordinate the two processes. The child writes ready once it owns the guard,
    // then waits for release before its last check.
    const std::string ready = root_.path() + "/ready", release = root_.path() + "/release";
    testing_support::ChildProcess other([&] {
        StartupSession session;
        // The distinct exit codes 2, 3 and 4 tell which step in the child failed.
        if (session.Start() != StartupResult::Ready) return 2;
        testing_support::WriteFileBytes(ready, "");
        if (!testing_support::WaitForFile(release)) return 3;
        // Still the owner after the refused start: a third try is refused as well.
        StartupSession probe;
        return probe.Start() == StartupResult::AlreadyRunning ? 0 : 4;
    });
    // Waiting until the child holds the guard keeps the refusal below from racing the child's
    // start.
    ASSERT_TRUE(testing_support::WaitForFile(ready));
    BoxRecorder recorder;
    StartupSession mine;
    EXPECT_EQ(mine.Start(), StartupResult::AlreadyRunning);
    ExpectRefused(recorder);
    testing_support::WriteFileBytes(release, "");
    // The child returns 0 only if its own probe was refused too, which shows this process's
    // refused start did not take the guard away.
    EXPECT_EQ(other.Wait(), 0);
    StartupSession afterwards;
    // Once the child has exited its guard is gone, so a start here succeeds.
    EXPECT_EQ(afterwards.Start(), StartupResult::Ready);
}

// Where the single-instance mutex cannot be made, another installer cannot be ruled out:
// the start is refused with its own box, every time, instead of going on unguarded.
TEST_F(StartupTest, MutexThatCannotBeMadeRefusesTheStart) {
    const std::string mutexDir = root_.path() + "/mutex";
    // The lock file the guard uses under the scoped root: the mutex directory plus the mutex name
    // in UTF-8 with .lock added.
    const std::string lockFile = mutexDir + "/" + WideToUtf8(kSingleInstanceMutexName) + ".lock";
    // Each case gives a name, the lambda that blocks creation, and whether it relies on
    // permissions that root would bypass.
    struct Case {
        const char* name;
        std::function<void()> block;
        bool unprivileged;
    };
    const Case cases[] = {
        {"a directory in place of the lock file", [&] { fs::create_directories(lockFile); }, false},
        {"a file in place of the mutex directory", [&] { testing_support::WriteFileBytes(mutexDir, "x"); }, false},
        {"no permission to make the lock file",
         [&] {
             fs::create_directories(mutexDir);
             fs::permissions(mutexDir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Owner permissions are restored before removal, because the previous case may have left
        // the directory read-only. Errors go to ec because the directory may not exist.
        fs::permissions(mutexDir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(mutexDir, ec);
        c.block();
        // Two tries: neither may go on, and neither is told that another installer runs.
        auto startTwice = [] {
            BoxRecorder recorder;
            StartupSession first, second;
            // Both starts must report InstanceUnchecked and not AlreadyRunning, so the first
            // start's failed check does not count as ownership for the second.
            const bool refused = first.Start() == StartupResult::InstanceUnchecked &&
                                 second.Start() == StartupResult::InstanceUnchecked;
            // Only the first box is checked field by field; a count of 2 shows that the second
            // start showed its own box.
            const bool boxes = recorder.boxes.size() == 2 &&
                               recorder.boxes[0].text == std::wstring(L"检查安装程序运行状态失败，请稍后重试") &&
                               recorder.boxes[0].caption == std::wstring(L"错误提示") &&
                               recorder.boxes[0].icon == platform::DialogIcon::Error;
            // The result is 0 when both refusals and the boxes match, 1 when only the boxes are
            // wrong, and 2 when a start was not refused. The same codes come back as the child's
            // exit status.
            return refused && boxes ? 0 : refused ? 1 : 2;
        };
        // Cases that do not depend on permissions, and every case when not running as root, run in
        // this process.
        if (!c.unprivileged || !testing_support::RunsAsRoot()) {
            EXPECT_EQ(startTwice(), 0);
            continue;
        }
        // Root may write anywhere: the start runs as an unprivileged user in a child.
        for (const auto& entry : fs::recursive_directory_iterator(root_.path(), ec)) {
            if (entry.path() != mutexDir) fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add, ec);
        }
        fs::permissions(root_.path(), fs::perms::all, fs::perm_options::add, ec);
        testing_support::ChildProcess child([&] {
            // 100 marks a failure to drop privileges and is kept apart from startTwice's codes.
            if (!testing_support::BecomeUnprivilegedUser()) return 100;
            return startTwice();
        });
        EXPECT_EQ(child.Wait(), 0);
    }
    // As with AlreadyRunning, this refusal exits with code 0.
    EXPECT_EQ(StartupSession::ExitCodeOf(StartupResult::InstanceUnchecked), 0);
}

TEST_F(StartupTest, StandalonePackageIsOpenedOnTheDownloadHost) {
    // Expected address: the https scheme, the download host from the build configuration, and a
    // fixed package path.
    const std::wstring address = L"https://" + Utf8ToWide(ORVANE_DOWNLOAD_HOST) + L"/person/cloud_pc.7z";
    EXPECT_EQ(StandalonePackageAddress(), address);
    OpenStandalonePackage();  // false without a desktop; the shell still saw it
    // ScriptedUser records shell open requests, so the test checks what was asked for even though
    // nothing opened.
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, address);
    EXPECT_EQ(opens[0].parameters, L"");
    EXPECT_EQ(opens[0].show, 5);
}

}  // namespace
