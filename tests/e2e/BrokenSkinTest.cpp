// Runs whose skin package is broken or missing.
#include "InstallerRun.h"
#include "platform/Resources.h"
#include "support/ZipMaker.h"

namespace e2e {
namespace {

TEST_F(InstallerRun, UnreadableCheckWindowDescriptionEndsTheRunWithOne) {
    testing_support::RegisterTestResource(L"ZIPRES", 102,
                                          testing_support::MakeZip({{"CheckWnd.xml", "<Window size=\"600,422\""}}));
    StartServer();
    Launch();
    ASSERT_TRUE(user_.AnswerMessageBox(platform::DialogResult::Ok));  // the toolkit's error box
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(ExitRequests(), std::vector<int>{1});
    EXPECT_FALSE(AnyWindowEver(L"InstallWndUI"));
    EXPECT_EQ(Events(), std::vector<std::string>{});  // no check was started
}

// Without the skin the check window stays empty and starts no check; closing it from the
// system ends the run without any further window.
TEST_F(InstallerRun, MissingSkinLeavesAnEmptyCheckWindowThatTheUserCanClose) {
    platform::UnregisterModuleResource(L"ZIPRES", 102);
    StartServer();
    Launch();
    ASSERT_TRUE(user_.WaitForWindow(L"CheckWndUI"));
    ASSERT_TRUE(user_.SystemClose(L"CheckWndUI"));
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(session_.backend.Windows().size(), 1u);
    EXPECT_TRUE(user_.MessageBoxes().empty());
    EXPECT_TRUE(ExitRequests().empty());
}

}  // namespace
}  // namespace e2e
