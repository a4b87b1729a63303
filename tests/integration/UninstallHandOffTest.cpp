#include "app/UninstallHandOff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/UIHelp.h"
#include "support/ChildProcess.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/TestRoot.h"
#include "toolkit/headless/ScriptedUser.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::RunningProgram;
using testing_support::ScopedSystemRoot;

constexpr wchar_t kInstallDir[] = L"C:\\Program Files\\ZeruvoRedur";

// The client, its browser component and its uninstaller are stand-ins: a copy of a
// harmless program under the client's names, and a script that writes its arguments.
class UninstallHandOffTest : public testing::Test {
protected:
    void SetUp() override {
        CUIHelp::ResetForTesting();
        CUIHelp::GetInstance()->installDir = kInstallDir;
    }

    std::unique_ptr<RunningProgram> StartNamed(const std::string& name) {
        const std::string dir = root_.path() + "/bin/" + std::to_string(counter_++);
        fs::create_directories(dir);
        fs::copy_file("/bin/sleep", dir + "/" + name);
        // Started by its full path, as the installer starts programs: a process of another
        // user is known to be of this root by where its program lies.
        auto child = std::make_unique<RunningProgram>(dir + "/" + name, std::vector<std::string>{dir + "/" + name, "60"});
        EXPECT_TRUE(child->WaitUntilStarted(5000));
        return child;
    }

    // An uninstaller in the given real directory that leaves its arguments in a file.
    void PlaceUninstaller(const std::string& dir) {
        fs::create_directories(dir);
        const std::string path = dir + "/Uninstaller.exe";
        testing_support::WriteFileBytes(path, "#!/bin/sh\necho \"$@\" > '" + ArgsFile() + ".tmp' && mv '" +
                                                  ArgsFile() + ".tmp' '" + ArgsFile() + "'\n");
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    std::string ArgsFile() const { return root_.path() + "/uninstaller-args"; }

    ScopedSystemRoot root_;
    int counter_ = 0;
};

TEST_F(UninstallHandOffTest, EndsClientAndBrowserThenStartsTheInstalledUninstallerHidden) {
    auto client = StartNamed("ovClient.exe");
    auto browser = StartNamed("QtWebEngineProcess.exe");
    PlaceUninstaller(root_.Native(kInstallDir));

    EXPECT_EQ(RunUninstallHandOff(), HandOffResult::Started)
        << testing_support::DescribeProcesses({"ovClient.exe", "QtWebEngineProcess.exe"});
    EXPECT_EQ(client->Wait(5000), 128 + 9);
    EXPECT_EQ(browser->Wait(5000), 128 + 9);
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, L"C:\\Program Files\\ZeruvoRedur\\Uninstaller.exe");
    EXPECT_EQ(opens[0].parameters, L"callbyinstall");
    EXPECT_EQ(opens[0].show, 0);
    ASSERT_TRUE(testing_support::WaitForFile(ArgsFile()));
    EXPECT_EQ(ReadFileBytes(ArgsFile()), "callbyinstall\n");
}

TEST_F(UninstallHandOffTest, ClientOfTheRegisteredNameIsTheOneEnded) {
    CUIHelp::GetInstance()->clientExe = L"OtherClient.exe";
    auto registered = StartNamed("otherclient.exe");
    auto unrelated = StartNamed("ovClient.exe");
    PlaceUninstaller(root_.Native(kInstallDir));

    EXPECT_EQ(RunUninstallHandOff(), HandOffResult::Started)
        << testing_support::DescribeProcesses({"otherclient.exe", "ovClient.exe"});
    EXPECT_EQ(registered->Wait(5000), 128 + 9);
    EXPECT_TRUE(unrelated->Running());
}

TEST_F(UninstallHandOffTest, EveryRunningCopyOfTheClientIsEnded) {
    auto first = StartNamed("ovClient.exe");
    auto second = StartNamed("OVCLIENT.EXE");
    PlaceUninstaller(root_.Native(kInstallDir));
    EXPECT_EQ(RunUninstallHandOff(), HandOffResult::Started);
    EXPECT_EQ(first->Wait(5000), 128 + 9);
    EXPECT_EQ(second->Wait(5000), 128 + 9);
}

// The installer runs elevated and its current directory is usually the user's downloads:
// an "Uninstaller.exe" there is never started, nor one found through a relative or empty
// install directory.
TEST_F(UninstallHandOffTest, NeverAnUninstallerOfTheCurrentDirectory) {
    const std::string here = root_.path() + "/downloads";
    PlaceUninstaller(here);
    PlaceUninstaller(here + "/Program Files/ZeruvoRedur");
    fs::create_directories(root_.Native(kInstallDir));
    const fs::path before = fs::current_path();
    fs::current_path(here);
    for (const wchar_t* installDir : {kInstallDir, L"", L"Program Files\\ZeruvoRedur", L".\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(installDir)));
        CUIHelp::GetInstance()->installDir = installDir;
        const HandOffResult result = RunUninstallHandOff();
        EXPECT_EQ(result, HandOffResult::UninstallerMissing);
        EXPECT_STREQ(HandOffErrorText(result), L"没有找到卸载程序，请手动删除");
    }
    fs::current_path(before);
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
    EXPECT_FALSE(testing_support::WaitForFile(ArgsFile(), 500));
}

// An uninstaller the system cannot run is not reported as started.
TEST_F(UninstallHandOffTest, UninstallerThatCannotBeStartedIsSaidSo) {
    PlaceUninstaller(root_.Native(kInstallDir));
    fs::permissions(root_.Native(kInstallDir) + "/Uninstaller.exe", fs::perms::owner_read | fs::perms::owner_write);
    unsetenv("DISPLAY");  // no desktop to hand a non-program to
    const HandOffResult result = RunUninstallHandOff();
    EXPECT_EQ(result, HandOffResult::UninstallerNotStarted);
    EXPECT_STREQ(HandOffErrorText(result), L"");
    EXPECT_FALSE(testing_support::WaitForFile(ArgsFile(), 500));
}

// A process of another user cannot be ended by an unprivileged installer: the hand-off
// stops there, leaves the rest running and starts no uninstaller.
struct UnendableCase {
    const char* name;
    bool clientRuns;
    HandOffResult expected;
    const wchar_t* text;
};

class UnendableProcessTest : public UninstallHandOffTest,
                             public testing::WithParamInterface<UnendableCase> {};

TEST_P(UnendableProcessTest, StopsWithItsMessage) {
    if (!testing_support::RunsAsRoot()) GTEST_SKIP() << "needs root to run a process of another user";
    const UnendableCase& c = GetParam();
    std::unique_ptr<RunningProgram> client;
    if (c.clientRuns) client = StartNamed("ovClient.exe");
    auto browser = StartNamed("QtWebEngineProcess.exe");
    PlaceUninstaller(root_.Native(kInstallDir));

    testing_support::ChildProcess installer([] {
        if (!testing_support::BecomeUnprivilegedUser()) return 100;
        return static_cast<int>(RunUninstallHandOff());
    });
    EXPECT_EQ(installer.Wait(), static_cast<int>(c.expected))
        << testing_support::DescribeProcesses({"ovClient.exe", "QtWebEngineProcess.exe"});
    EXPECT_STREQ(HandOffErrorText(c.expected), c.text);
    EXPECT_STREQ(HandOffErrorCaption(c.expected), L"错误");
    if (client) {
        EXPECT_TRUE(client->Running());
    }
    EXPECT_TRUE(browser->Running());
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HandOff, UnendableProcessTest,
    testing::Values(UnendableCase{"Client", true, HandOffResult::CloseClientFailed, L"关闭客户端失败"},
                    UnendableCase{"BrowserComponent", false, HandOffResult::CloseBrowserFailed,
                                  L"关闭QT浏览器组件失败"}),
    [](const testing::TestParamInfo<UnendableCase>& info) { return std::string(info.param.name); });

}  // namespace
