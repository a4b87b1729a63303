/*
 * Tests for the headless toolkit session, which answers platform dialogs and records shell opens
 * without a screen. session.user queues answers, answers open boxes and reads back records of each
 * request; session.backend sets the dialog timeout and a fallback auto-answer. A box takes a
 * queued answer first, then the auto-answer, and otherwise waits for an explicit answer or for the
 * timeout, which picks the default. Ending the session hands dialogs back to the platform's own
 * default.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ToolkitTestWindow.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

using platform::DialogButtons;
using platform::DialogIcon;
using platform::DialogResult;

class HeadlessBackendTest : public testing::Test {
protected:
    // Declared before the session, so the session is destroyed first and ends while the root still
    // exists.
    testing_support::ScopedSystemRoot root;
    toolkit::HeadlessSession session;
};

TEST_F(HeadlessBackendTest, MessageBoxesAreRecordedAndTakeQueuedAnswersInOrder) {
    // Queued answers are used in the order they were queued: Cancel goes to the first box, Ok to
    // the second.
    session.user.QueueMessageBoxAnswer(DialogResult::Cancel);
    session.user.QueueMessageBoxAnswer(DialogResult::Ok);
    EXPECT_EQ(platform::ShowMessageBox(L"网络请求错误，切换绿色包下载", L"错误提示", DialogButtons::OkCancel,
                                       DialogIcon::None),
              DialogResult::Cancel);
    EXPECT_EQ(platform::ShowMessageBox(L"关闭客户端失败", L"错误", DialogButtons::Ok, DialogIcon::Error),
              DialogResult::Ok);
    auto boxes = session.user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Each record keeps the full request along with the answer it got and whether it timed out.
    EXPECT_EQ(boxes[0].request.text, L"网络请求错误，切换绿色包下载");
    EXPECT_EQ(boxes[0].request.caption, L"错误提示");
    EXPECT_EQ(boxes[0].request.buttons, DialogButtons::OkCancel);
    EXPECT_EQ(boxes[0].request.icon, DialogIcon::None);
    EXPECT_EQ(boxes[1].request.icon, DialogIcon::Error);
    EXPECT_EQ(boxes[1].answer, DialogResult::Ok);
    EXPECT_FALSE(boxes[1].timedOut);
}

TEST_F(HeadlessBackendTest, AnOpenBoxWaitsForTheUser) {
    // The box blocks its caller, so it is shown from another thread while this thread acts as the
    // user.
    auto shown = std::async(std::launch::async, [] {
        return platform::ShowMessageBox(L"text", L"caption", DialogButtons::OkCancel, DialogIcon::None);
    });
    ASSERT_TRUE(session.user.WaitForMessageBoxCount(1));
    // The answer stays empty while the box is still open.
    EXPECT_FALSE(session.user.MessageBoxes()[0].answer) << "still open";
    EXPECT_TRUE(session.user.AnswerMessageBox(DialogResult::Ok));
    EXPECT_EQ(shown.get(), DialogResult::Ok);
}

TEST_F(HeadlessBackendTest, AnUnansweredBoxTakesItsDefaultAfterTheTimeout) {
    session.backend.SetDialogTimeout(std::chrono::milliseconds(20));
    // On timeout, an OK/Cancel box defaults to Cancel and an OK-only box to OK.
    EXPECT_EQ(platform::ShowMessageBox(L"a", L"b", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Cancel);
    EXPECT_EQ(platform::ShowMessageBox(L"a", L"b", DialogButtons::Ok, DialogIcon::Error), DialogResult::Ok);
    for (const auto& box : session.user.MessageBoxes()) EXPECT_TRUE(box.timedOut);
}

TEST_F(HeadlessBackendTest, AutoAnswerTakesEveryBoxWithoutAQueuedAnswer) {
    // The auto-answer is used only once the queue is empty: the queued Ok goes to the first box
    // and Cancel to the second.
    session.backend.SetAutoAnswer(DialogResult::Cancel);
    session.user.QueueMessageBoxAnswer(DialogResult::Ok);
    EXPECT_EQ(platform::ShowMessageBox(L"1", L"", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Ok);
    EXPECT_EQ(platform::ShowMessageBox(L"2", L"", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Cancel);
}

TEST_F(HeadlessBackendTest, ABoxOnAWindowThreadKeepsTheWindowRunning) {
    toolkit_test::RegisterTestSkin();
    toolkit_test::ModalRun run(std::make_unique<toolkit_test::TestWindow>());
    ASSERT_TRUE(session.user.WaitForWindow(L"TestWndUI"));
    // The task runs on the window's own thread, so the box blocks that thread until it is
    // answered; after that the window closes with code -1.
    ASSERT_TRUE(run.window().PostTask("ErrorClose", [](toolkit::WindowImplBase& w) {
        platform::ShowMessageBox(L"client校验crc失败", L"错误", DialogButtons::Ok, DialogIcon::Error);
        w.Close(-1);
        return true;
    }));
    ASSERT_TRUE(session.user.WaitForMessageBoxCount(1));
    // While the box is open the window's thread still answers.
    EXPECT_EQ(session.user.Control(L"TestWndUI", L"ok").text, L"确定");
    EXPECT_TRUE(session.user.AnswerMessageBox(DialogResult::Ok));
    // Join returns the code passed to Close, which is reached only after the box has been
    // answered.
    EXPECT_EQ(run.Join(), -1);
}

TEST_F(HeadlessBackendTest, FolderBrowserTakesTheScriptedChoice) {
    session.user.QueueFolderAnswer(std::wstring(L"E:\\Apps"));
    // A queued nullopt acts as a cancelled browse: the call returns false and leaves the output
    // string untouched.
    session.user.QueueFolderAnswer(std::nullopt);
    std::wstring chosen = L"unchanged";
    EXPECT_TRUE(platform::BrowseForFolder(L"选择云电脑安装目录", &chosen));
    EXPECT_EQ(chosen, L"E:\\Apps");
    chosen = L"unchanged";
    EXPECT_FALSE(platform::BrowseForFolder(L"选择云电脑安装目录", &chosen));
    EXPECT_EQ(chosen, L"unchanged");
    auto records = session.user.FolderBrowsers();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].title, L"选择云电脑安装目录");
}

TEST_F(HeadlessBackendTest, ShellOpensAreReadBackFromTheLog) {
    platform::ShellOpen(L"https://127.0.0.1/pc/getAgreement?code=pcinstall", L"", L"", platform::ShowState::Normal);
    platform::ShellOpen(L"https://127.0.0.1/person/cloud_pc.7z", L"", L"", platform::ShowState::Show);
    // The log is read through a static call on ScriptedUser. Each entry keeps the target and the
    // show state as a number: 1 for Normal and 5 for Show in these calls.
    auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].target, L"https://127.0.0.1/pc/getAgreement?code=pcinstall");
    EXPECT_EQ(opens[0].show, 1);
    EXPECT_EQ(opens[1].show, 5);
}

TEST(HeadlessSessionTest, EndingTheSessionGivesTheDialogsBackToThePlatform) {
    testing_support::ScopedSystemRoot root;
    {
        toolkit::HeadlessSession session;
        session.backend.SetAutoAnswer(DialogResult::Cancel);
        EXPECT_EQ(platform::ShowMessageBox(L"x", L"", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Cancel);
    }
    // Without a backend the platform's default answers OK.
    EXPECT_EQ(platform::ShowMessageBox(L"x", L"", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Ok);
}

}  // namespace
