// The progress window's tasks and its job thread, with a job body of the test's own.
#include "install/ProcessWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <future>
#include <thread>

#include "install/Messages.h"
#include "platform/Clock.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

using toolkit::ControlState;
using toolkit::WindowImplBase;

// The window class by which the headless session finds the window and its controls.
const wchar_t kClass[] = L"ProcessWndUI";

// The driver's part: make the window and run it modally on a thread of its own.
class ProgressRun {
public:
    // The job is installed before the thread starts, so the window created on that thread runs it.
    // A failed Create reports INT_MIN, which none of these tests expect; otherwise the future
    // receives RunModal's result.
    explicit ProgressRun(CProcessWnd::JobBody job) {
        CProcessWnd::SetJobForTesting(std::move(job));
        thread_ = std::thread([this] {
            CProcessWnd* w = CProcessWnd::GetInstance();
            if (w->Create(0, L"Orvane云电脑安装程序", 0x10CE0000, 0x100) == 0) {
                code_.set_value(INT_MIN);
                return;
            }
            w->MoveTo(100, 120);
            code_.set_value(w->RunModal());
        });
    }
    // The thread is closed and joined before the singleton is released and the job cleared, so the
    // next test starts with a new window and no leftover job.
    ~ProgressRun() {
        if (thread_.joinable()) {
            CProcessWnd::GetInstance()->Close(0);  // a test that failed half-way
            thread_.join();
        }
        CProcessWnd::ReleaseInstance();
        CProcessWnd::SetJobForTesting(nullptr);
    }
    int Join() {
        thread_.join();
        return result_.get();
    }

private:
    std::promise<int> code_;
    // Declared after code_, so the promise is already built when its future is taken.
    std::future<int> result_ = code_.get_future();
    std::thread thread_;
};

// A job that does nothing until its window is gone.
void IdleJob(CProcessWnd& w) {
    while (w.IsWindow()) platform::SleepMs(5);
}

class ProgressWindowTest : public ::testing::Test {
protected:
    ControlState Num() { return session_.user.Control(kClass, L"num"); }
    ControlState Bar() { return session_.user.Control(kClass, L"process"); }
    ControlState Note() { return session_.user.Control(kClass, L"note"); }
    // Runs fn on the window found by kClass, cast to CProcessWnd, and returns whether the session
    // could reach that window.
    bool OnWindow(std::function<void(CProcessWnd&)> fn) {
        return session_.user.Inspect(kClass, [fn](WindowImplBase& w) { fn(static_cast<CProcessWnd&>(w)); });
    }

    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
};

TEST_F(ProgressWindowTest, PercentageIsShownOnlyWhenItChangesAndStaysWithinTheBar) {
    ProgressRun run(IdleJob);
    ASSERT_TRUE(session_.user.WaitForWindow(kClass));
    EXPECT_EQ(Num().text, L"0%");
    struct Step {
        uint64_t total, current;
        const wchar_t* label;  // "?": the task left the label alone
        int value;
        const char* why;
    };
    constexpr uint64_t GiB = 1ull << 30;
    // Percent is current * 100 / total in integer arithmetic, held at 100, with a total of 0
    // treated as 1. For example, (2 GiB + 1) * 100 / 5 GiB gives 40, and 1 of 3 gives 33.
    const Step steps[] = {
        {100, 0, L"?", 0, "the first task with 0 changes nothing"},
        {100, 37, L"37%", 37, "a new percentage"},
        {200, 74, L"?", 37, "the same percentage again changes nothing"},
        {3, 1, L"33%", 33, "truncated toward zero"},
        {0, 0, L"0%", 0, "total 0 counts as 1"},
        {0, 1, L"100%", 100, "total 0: current x 100"},
        {0, 7, L"?", 100, "total 0: held at 100"},
        {5 * GiB, 2 * GiB + 1, L"40%", 40, "byte counts beyond 32 bits"},
        {6 * GiB, 3 * GiB, L"50%", 50, "byte counts beyond 32 bits"},
        {100, 250, L"100%", 100, "more than the total is held at 100"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        // Setting the label to '?' before each post shows whether the task wrote the label this
        // time.
        ASSERT_TRUE(OnWindow([](CProcessWnd& w) { w.ControlByName(L"num")->SetText(L"?"); }));
        ASSERT_TRUE(CProcessWnd::GetInstance()->PostSetProcessValue(s.total, s.current));
        EXPECT_EQ(Num().text, s.label);
        EXPECT_EQ(Bar().value, s.value);
        EXPECT_EQ(CProcessWnd::GetInstance()->Percent(), s.value);
        // lastPercent is static, so after each task it must agree with the instance's Percent.
        EXPECT_EQ(CProcessWnd::lastPercent.load(), s.value);
    }
    ASSERT_TRUE(session_.user.SystemClose(kClass));
    EXPECT_EQ(run.Join(), 0);
}

TEST_F(ProgressWindowTest, JobUpdatesReachTheControlsInOrder) {
    std::promise<void> sent;
    ProgressRun run([&sent](CProcessWnd& w) {
        w.SetNote(L"正在下载客户端程序，请稍后...");
        w.DownloadProgress(1000, 1000);
        w.SetNote(L"正在解压客户端程序，请稍后...");
        w.ExtractProgress(0);  // the download's 100 % goes back to 0
        sent.set_value();
        IdleJob(w);
    });
    ASSERT_TRUE(session_.user.WaitForWindow(kClass));
    // Waiting on sent ensures the job has issued every update before the controls are read.
    sent.get_future().wait();
    EXPECT_EQ(Note().text, L"正在解压客户端程序，请稍后...");
    EXPECT_EQ(Num().text, L"0%");
    EXPECT_EQ(Bar().value, 0);
    EXPECT_EQ(CProcessWnd::lastPercent.load(), 0);
    // The extraction's messages are percentages of 100.
    ASSERT_TRUE(OnWindow([](CProcessWnd& w) { w.SendMessage(WM_EXTRACT_PROGRESS, 99, 0); }));
    EXPECT_EQ(Num().text, L"99%");
    EXPECT_EQ(Bar().value, 99);
    ASSERT_TRUE(session_.user.SystemClose(kClass));
    EXPECT_EQ(run.Join(), 0);
}

TEST_F(ProgressWindowTest, ErrorTaskShowsOneBoxThenClosesWithMinusOne) {
    // The job only posts the error task. The window shows the box and, once Ok is answered, closes
    // with -1.
    ProgressRun run([](CProcessWnd& w) { EXPECT_TRUE(w.PostErrorClose(L"client校验crc失败")); });
    ASSERT_TRUE(session_.user.WaitForMessageBoxCount(1));
    EXPECT_TRUE(session_.backend.FindWindow(kClass).has_value()) << "the box comes before the close";
    ASSERT_TRUE(session_.user.AnswerMessageBox(platform::DialogResult::Ok));
    EXPECT_EQ(run.Join(), -1);
    const auto boxes = session_.user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"client校验crc失败");
    EXPECT_EQ(boxes[0].request.caption, L"错误");
    EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::Error);
    EXPECT_EQ(boxes[0].request.buttons, platform::DialogButtons::Ok);
    EXPECT_EQ(boxes[0].owner, CProcessWnd::GetInstance()->GetHWND()) << "the box is modal to the progress window";
}

TEST_F(ProgressWindowTest, TasksAfterCloseAreDropped) {
    std::atomic<bool> lateProgress{true}, lateError{true};
    std::promise<void> held, closed;
    ProgressRun run([&](CProcessWnd& w) {
        held.get_future().wait();        // the window's thread is busy meanwhile
        w.PostSetProcessValue(100, 50);  // queued before the close, run after it: dropped
        w.Close(1);
        lateProgress = w.PostSetProcessValue(100, 60);
        lateError = w.PostErrorClose(L"http下载客户端失败");
        w.SetNote(L"正在解压客户端程序，请稍后...");
        closed.set_value();
    });
    ASSERT_TRUE(session_.user.WaitForWindow(kClass));
    // Holding the window's thread inside Inspect until the job has closed the window and posted
    // again keeps the first PostSetProcessValue queued until after Close(1).
    ASSERT_TRUE(OnWindow([&](CProcessWnd&) {
        held.set_value();
        closed.get_future().wait();
    }));
    EXPECT_EQ(run.Join(), 1);
    // Posts after Close return false, and nothing they carried is shown: the percent stays 0 and
    // the note stays empty even after SetNote.
    EXPECT_FALSE(lateProgress);
    EXPECT_FALSE(lateError);
    EXPECT_TRUE(session_.user.MessageBoxes().empty());
    CProcessWnd* w = CProcessWnd::GetInstance();
    EXPECT_EQ(w->Percent(), 0);
    EXPECT_EQ(CProcessWnd::lastPercent.load(), 0);
    EXPECT_EQ(w->ControlByName(L"num")->GetText(), L"0%");
    EXPECT_EQ(w->ControlByName(L"note")->GetText(), L"");
}

TEST_F(ProgressWindowTest, KeysDoNotCloseItAndUpdatesAfterTheUserClosedItAreDropped) {
    struct Late {
        bool progress = true, error = true;
        // Starts at -1 so that a 0 returned by the late SendMessage can be told apart.
        intptr_t extract = -1;
    };
    std::promise<Late> late;
    ProgressRun run([&late](CProcessWnd& w) {
        IdleJob(w);  // the user closes the window meanwhile
        Late l;
        l.progress = w.PostSetProcessValue(100, 60);
        l.error = w.PostErrorClose(L"关闭客户端失败");
        w.SetNote(L"正在解压客户端程序，请稍后...");
        w.ExtractProgress(10);
        l.extract = w.SendMessage(WM_EXTRACT_PROGRESS, 20, 0);
        late.set_value(l);
    });
    ASSERT_TRUE(session_.user.WaitForWindow(kClass));
    // Escape and Enter are pressed first, and the window must still exist before the system close
    // ends it.
    ASSERT_TRUE(session_.user.PressEscape(kClass));
    ASSERT_TRUE(session_.user.PressEnter(kClass));
    ASSERT_TRUE(session_.user.WaitForWindow(kClass)) << "neither key closes the window";
    ASSERT_TRUE(session_.user.SystemClose(kClass));
    EXPECT_EQ(run.Join(), 0) << "the loop ends only once the job has";
    const Late l = late.get_future().get();
    EXPECT_FALSE(l.progress);
    EXPECT_FALSE(l.error);
    // A SendMessage made after the user closed the window returns 0, and the percent it carried is
    // not kept.
    EXPECT_EQ(l.extract, 0);
    EXPECT_TRUE(session_.user.MessageBoxes().empty());
    EXPECT_EQ(CProcessWnd::lastPercent.load(), 0);
}

}  // namespace
