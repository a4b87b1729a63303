/*
 * Checks the shell layer: opening programs, documents and URLs, the special folders, shell links
 * written as desktop entries, and COM start-up. ShellOpen maps drive-letter paths under the test
 * root, starts programs detached, and appends one line per call, failed or not, to shell.log in
 * the root: target, parameters and a show-state number (1 for Normal, 5 for Show, 0 for Hide).
 * Each test gets a fresh root with a C:\work folder and runs with no display set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "support/ChildProcess.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using platform::ShowState;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        // No desktop: URLs and documents have nobody to go to.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Native gives the place under the test root that stands for this drive path.
        fs::create_directories(root_.Native(L"C:\\work"));
    }
    std::string ShellLog() { return ReadFileBytes(root_.path() + "/shell.log"); }

    ScopedSystemRoot root_;
};

TEST_F(ShellTest, StartsAProgramDetachedAndLeavesNoChild) {
    // The working folder becomes the current directory of sh, so the relative marker lands there;
    // ShellOpen returns before the program finishes, hence the wait.
    ASSERT_TRUE(platform::ShellOpen(L"Z:\\bin\\sh", L"-c \"echo ran >marker\"", L"C:\\work",
                                    ShowState::Normal));
    // Checked right after the call: the started program is not a child of the test process, so
    // there is nothing to reap.
    EXPECT_FALSE(testing_support::HasChildProcesses());
    const std::string marker = root_.Native(L"C:\\work\\marker");
    ASSERT_TRUE(testing_support::WaitForFile(marker));
    // Target, the parameters as one string and 1 for Normal, separated by tabs.
    EXPECT_EQ(ShellLog(), "Z:\\bin\\sh\t-c \"echo ran >marker\"\t1\n");
}

TEST_F(ShellTest, ParametersAreSplitAtBlanks) {
    const std::string script = root_.Native(L"C:\\work\\args.sh");
    // The script writes under a temporary name and renames it, so the wait never sees a
    // half-written output file.
    WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >\"$0.out.tmp\"\n"
                           "mv \"$0.out.tmp\" \"$0.out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    // Parameters are split at runs of blanks and tabs, and double quotes group words and are then
    // removed.
    ASSERT_TRUE(platform::ShellOpen(L"C:\\work\\args.sh", L"callbyinstall  two\t\"x y\"", L"",
                                    ShowState::Hide));
    ASSERT_TRUE(testing_support::WaitForFile(script + ".out"));
    EXPECT_EQ(ReadFileBytes(script + ".out"), "[callbyinstall]\n[two]\n[x y]\n");
    EXPECT_FALSE(testing_support::HasChildProcesses());
}

TEST_F(ShellTest, TrueRunsAndEveryOpenIsRecorded) {
    EXPECT_TRUE(platform::ShellOpen(L"Z:\\bin\\true", L"", L"", ShowState::Show));
    // A URL has no handler with no display, and a missing program fails with last error 2; both
    // still get their log lines.
    EXPECT_FALSE(platform::ShellOpen(L"https://example.invalid/pc/getAgreement?code=pcinstall",
                                     L"", L"", ShowState::Normal));
    EXPECT_FALSE(platform::ShellOpen(L"C:\\work\\missing.exe", L"callbyinstall", L"",
                                     ShowState::Hide));
    EXPECT_EQ(platform::LastError(), 2u);
    EXPECT_EQ(ShellLog(),
              "Z:\\bin\\true\t\t5\n"
              "https://example.invalid/pc/getAgreement?code=pcinstall\t\t1\n"
              "C:\\work\\missing.exe\tcallbyinstall\t0\n");
    EXPECT_FALSE(testing_support::HasChildProcesses());
}

TEST_F(ShellTest, FailuresToStartAreReported) {
    const std::string junk = root_.Native(L"C:\\work\\junk.exe");
    WriteFileBytes(junk, "not a program");
    fs::permissions(junk, fs::perms::owner_all);
    // A file marked executable that is no program, a missing working folder and a plain document
    // all fail to start.
    EXPECT_FALSE(platform::ShellOpen(L"C:\\work\\junk.exe", L"", L"", ShowState::Normal));
    EXPECT_FALSE(platform::ShellOpen(L"Z:\\bin\\true", L"", L"C:\\no\\such\\dir", ShowState::Normal));
    WriteFileBytes(root_.Native(L"C:\\work\\readme.txt"), "text");
    EXPECT_FALSE(platform::ShellOpen(L"C:\\work\\readme.txt", L"", L"", ShowState::Normal));
    EXPECT_FALSE(testing_support::HasChildProcesses());
}

TEST_F(ShellTest, SpecialFoldersAreCreatedUnderTheProfile) {
    // Each folder lies under the profile directory, has no trailing separator and exists on disk
    // after the call.
    for (auto folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
        const std::wstring dir = platform::GetSpecialFolder(folder);
        EXPECT_EQ(dir.rfind(platform::GetUserProfileDirectory() + L"\\", 0), 0u);
        EXPECT_NE(dir.back(), L'\\');
        EXPECT_TRUE(fs::is_directory(root_.Native(dir)));
    }
    EXPECT_NE(platform::GetSpecialFolder(platform::SpecialFolder::Programs),
              platform::GetSpecialFolder(platform::SpecialFolder::Desktop));
}

TEST_F(ShellTest, LinkIsADesktopEntryReplacedWhole) {
    const std::wstring desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    const std::wstring link = desktop + L"\\Orvane云电脑.lnk";
    // 4096 bytes is longer than the entry, so any leftover tail of the old file would show in the
    // comparison.
    WriteFileBytes(root_.Native(link), std::string(4096, 'x'));
    // The entry's name is the link's file name without its extension, Exec is the mapped target in
    // quotes and Path the mapped working folder; an empty description gives no Comment line.
    ASSERT_TRUE(platform::CreateShellLink(link, L"C:\\Program Files\\ZeruvoRedur\\ovClient.exe",
                                          L"C:\\Program Files\\ZeruvoRedur", L""));
    const std::string dir = root_.path() + "/drives/c/Program Files/ZeruvoRedur";
    EXPECT_EQ(ReadFileBytes(root_.Native(link)),
              "[Desktop Entry]\nType=Application\nName=Orvane云电脑\n"
              "Exec=\"" + dir + "/ovClient.exe\"\nPath=" + dir + "\n");
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_.Native(desktop)), fs::directory_iterator()), 1);
}

TEST_F(ShellTest, LinkValuesAreEscaped) {
    const std::wstring link = L"C:\\work\\plain.lnk";
    // A percent sign is doubled and a newline in the description becomes backslash-n; with no
    // working folder no Path line is written, and this target with no blank is not quoted.
    ASSERT_TRUE(platform::CreateShellLink(link, L"Z:\\opt\\app%1", L"", L"runs\nthe app"));
    EXPECT_EQ(ReadFileBytes(root_.Native(link)),
              "[Desktop Entry]\nType=Application\nName=plain\nExec=/opt/app%%1\n"
              "Comment=runs\\nthe app\n");
}

TEST_F(ShellTest, LinkNeedsItsFolder) {
    // A link in a missing folder fails, and the folder is not created for it.
    EXPECT_FALSE(platform::CreateShellLink(L"C:\\missing\\a.lnk", L"Z:\\bin\\true", L"", L""));
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\missing")));
}

TEST(Com, InitialisesAsANoOp) {
    // Initialisation reports success, and uninitialising has no result to check.
    EXPECT_TRUE(platform::InitializeCom());
    platform::UninitializeCom();
}

}  // namespace
