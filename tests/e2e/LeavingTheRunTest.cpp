// What the user can do at the end of an installation, and what Escape does on the way.
#include "InstallerRun.h"
#include "support/ProcessList.h"
#include "support/TextUtil.h"

namespace e2e {
namespace {

using toolkit::ClickResult;

// Fixture for leaving an installation at its last steps.
class LeavingTheRun : public InstallerRun {
protected:
    // Installs into the proposed directory and waits until the completion window is up.
    void InstallUntilComplete() {
        InstallWithTheProposal();
        ASSERT_TRUE(user_.WaitForWindow(L"CompleteWndUI"));
    }

    bool ClientOpened() {
        // The client counts as opened only when the shell was asked to open ovClient.exe in the
        // default install directory.
        for (const auto& open : toolkit::ScriptedUser::ShellOpens()) {
            if (open.target == std::wstring(kDefaultInstallDir) + L"ovClient.exe") return true;
        }
        return false;
    }
};

// A slow package keeps the progress window up long enough to press Escape in it.
TEST_F(LeavingTheRun, EscapeClosesOnlyTheCompletionWindow) {
    StartServer({"--fault", "package-slow", "--slow-ms", "3000"});
    Launch();
    ASSERT_TRUE(user_.WaitForWindow(L"CheckWndUI"));
    // The result is not asserted: the check window need not take Escape at all.
    user_.PressEscape(L"CheckWndUI");  // the check goes on: the next window still comes
    ASSERT_TRUE(user_.WaitForWindow(L"InstallWndUI"));
    ASSERT_TRUE(user_.PressEscape(L"InstallWndUI"));
    EXPECT_TRUE(user_.Control(L"InstallWndUI", L"install").exists) << "Escape closed the install options window";
    InstallWithTheProposal();

    ASSERT_TRUE(user_.WaitForWindow(L"ProcessWndUI"));
    ASSERT_TRUE(user_.PressEscape(L"ProcessWndUI"));
    EXPECT_TRUE(user_.Control(L"ProcessWndUI", L"process").exists) << "Escape closed the progress window";

    ASSERT_TRUE(user_.WaitForWindow(L"CompleteWndUI"));
    ASSERT_TRUE(user_.PressEscape(L"CompleteWndUI"));
    ASSERT_TRUE(user_.WaitForWindowGone(L"CompleteWndUI"));
    // Escape closing the completion window still leads to a started client and no exit request.
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(ClientStartedFrom(kDefaultInstallDir)) << testing_support::DescribeProcesses({"ovClient.exe"});
    EXPECT_TRUE(ExitRequests().empty());
}

TEST_F(LeavingTheRun, CompletionCloseButtonEndsTheInstallerWithoutTheClient) {
    StartServer();
    Launch();
    InstallUntilComplete();
    ASSERT_EQ(user_.Click(L"CompleteWndUI", L"closebtn"), ClickResult::Clicked);
    EXPECT_EQ(Finish(), 0);
    // The close button ends the run through the exit handler with code 0, and the shell is never
    // asked to open the client.
    EXPECT_EQ(ExitRequests(), std::vector<int>{0});
    EXPECT_FALSE(ClientOpened());
}

TEST_F(LeavingTheRun, InstallOptionsCloseButtonEndsTheRunQuietly) {
    StartServer();
    Launch();
    ASSERT_TRUE(user_.WaitForWindow(L"InstallWndUI"));
    ASSERT_EQ(user_.Click(L"InstallWndUI", L"closebtn"), ClickResult::Clicked);
    EXPECT_EQ(Finish(), 0);
    // Closing the options window ends the run before any progress window or box, with only event 9
    // reported.
    EXPECT_FALSE(AnyWindowEver(L"ProcessWndUI"));
    EXPECT_TRUE(user_.MessageBoxes().empty());
    EXPECT_EQ(Events(), (std::vector<std::string>{"9"}));
}

}  // namespace
}  // namespace e2e
