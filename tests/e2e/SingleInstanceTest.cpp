// A second installer while one runs in the session.
#include "InstallerRun.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"

namespace e2e {
namespace {

TEST_F(InstallerRun, SecondInstanceIsRefusedAndTheFirstGoesOn) {
    StartServer();
    // The first installer: the program itself, headless, waiting in its install options
    // window for a user who never comes.
    const std::string program = ORVANE_BINARY_DIR "/bin/OrvaneInstaller";
    testing_support::RunningProgram first(program, {program});
    ASSERT_TRUE(first.WaitUntilStarted(20000));
    // It stages its files only once it holds the single-instance mutex.
    ASSERT_TRUE(testing_support::WaitForFile(Native(platform::GetTempDirectory() + L"dat.ini"), 60000));

    Launch();
    ASSERT_TRUE(user_.AnswerMessageBox(platform::DialogResult::Ok));
    EXPECT_EQ(Finish(), 0);
    const auto boxes = user_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"安装程序只能运行一个");
    EXPECT_EQ(boxes[0].request.caption, L"错误提示");
    EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::Error);
    EXPECT_TRUE(session_.backend.Windows().empty());
    EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace e2e
