/*
 * Tests one toolkit window on a headless session: creating it from the zip skin, its geometry and
 * hit testing, notification order, scripted input, the code RunModal returns for each kind of
 * close, posted tasks and sent messages across threads, and skins that fail to load. Most tests
 * start the window through ModalRun, so its loop runs on another thread while the test thread acts
 * as the user through session.user. A call to Inspect runs on the window's thread, so its return
 * shows that input queued earlier has been handled.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/TestRoot.h"
#include "ToolkitTestWindow.h"
#include "platform/ProcessExit.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

using toolkit::ClickResult;
using toolkit::UiRect;
using toolkit_test::ModalRun;
using toolkit_test::TestWindow;

// Must match TestWindow::WindowClassName. It is how session.user and the backend find the window.
const wchar_t kClass[] = L"TestWndUI";

class ToolkitWindowTest : public testing::Test {
protected:
    void SetUp() override { toolkit_test::RegisterTestSkin(); }

    // Waiting for the scripted user to see the window keeps later actions from racing its
    // creation. EXPECT is used because the function returns a value, so a failed start still
    // returns the run, and its destructor cleans up.
    std::unique_ptr<ModalRun> Start(ModalRun::Setup setup = nullptr) {
        auto run = std::make_unique<ModalRun>(std::make_unique<TestWindow>(), std::move(setup));
        EXPECT_NE(run->handle(), 0u);
        EXPECT_TRUE(session.user.WaitForWindow(kClass));
        return run;
    }

    testing_support::ScopedSystemRoot root;
    toolkit::HeadlessSession session;
};

TEST_F(ToolkitWindowTest, CreateBuildsTheSkinAndTakesItsSize) {
    TestWindow w;
    // The given position 50,60 is kept, but the skin's 400 x 300 replaces the 10 x 10 size:
    // 50+400=450, 60+300=360.
    ASSERT_NE(w.Create(0, L"标题", 0x10CE0000, 0x100, 50, 60, 10, 10), 0u);
    EXPECT_EQ(w.ready, 1);
    EXPECT_EQ(w.GetWindowRect(), (UiRect{50, 60, 450, 360})) << "the skin's size replaces the given one";
    ASSERT_NE(w.ControlByName(L"ok"), nullptr);
    EXPECT_EQ(w.ControlByName(L"ok")->GetPos(), (UiRect{100, 200, 200, 240}));
    EXPECT_EQ(w.ControlByName(L"nothing"), nullptr);
    EXPECT_EQ(w.ControlByName(L""), nullptr);
    auto rec = session.backend.FindWindow(kClass);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->title, L"标题");
    EXPECT_EQ(rec->style & 0x00C00000u, 0u) << "the caption bits are removed";
    EXPECT_FALSE(rec->visible) << "shown only by RunModal";
}

TEST_F(ToolkitWindowTest, MovingKeepsTheSizeAndCentringUsesTheWorkArea) {
    TestWindow w;
    ASSERT_NE(w.Create(0, L"", 0, 0), 0u);
    // MoveTo keeps the skin size: 7+400=407, 9+300=309. Centring gives (1920-400)/2=760 and
    // (1040-300)/2=370.
    w.MoveTo(7, 9);
    EXPECT_EQ(w.GetWindowRect(), (UiRect{7, 9, 407, 309}));
    w.CenterOnScreen();  // work area 1920 x 1040
    EXPECT_EQ(w.GetWindowRect(), (UiRect{760, 370, 1160, 670}));
    // A new height of 380 reaches both the backend record (2+380=382) and the root control, which
    // is laid out again at 0,0,400,380.
    w.MoveWindow(1, 2, 400, 380);
    EXPECT_EQ(session.backend.FindWindow(kClass)->rect, (UiRect{1, 2, 401, 382}));
    EXPECT_EQ(w.GetRoot()->GetPos(), (UiRect{0, 0, 400, 380})) << "a new size lays the controls out again";
}

struct HitCase {
    int x, y;
    intptr_t expected;
    const char* why;
};

// The caption attribute gives the band x 10..390 and y 0..100, with the end excluded, so y 100 and
// x 5 or 392 are client. Buttons, options and edits take the point even when disabled, but a
// hidden button does not. Points at x 400 or y 300 lie outside the 400 x 300 window. The direct
// HitTest and the hit-test message path must agree on every point.
TEST_F(ToolkitWindowTest, HitTestDragsOnlyTheCaptionBandOutsideButtonsOptionsAndEdits) {
    TestWindow w;
    ASSERT_NE(w.Create(0, L"", 0, 0), 0u);
    const HitCase cases[] = {
        {200, 45, toolkit::kHitCaption, "band, over a label"},
        {200, 5, toolkit::kHitCaption, "band, top edge"},
        {200, 99, toolkit::kHitCaption, "band, last row"},
        {200, 100, toolkit::kHitClient, "below the band"},
        {5, 50, toolkit::kHitClient, "left inset"},
        {392, 50, toolkit::kHitClient, "right inset"},
        {380, 20, toolkit::kHitClient, "button"},
        {270, 20, toolkit::kHitClient, "disabled button"},
        {28, 68, toolkit::kHitClient, "option"},
        {150, 70, toolkit::kHitClient, "edit field"},
        {320, 70, toolkit::kHitCaption, "hidden button takes nothing"},
        {150, 220, toolkit::kHitClient, "button below the band"},
        {-1, 5, toolkit::kHitNowhere, "left of the window"},
        {400, 5, toolkit::kHitNowhere, "right of the window"},
        {10, 300, toolkit::kHitNowhere, "below the window"},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(w.HitTest(c.x, c.y), c.expected) << c.why << " at " << c.x << "," << c.y;
        EXPECT_EQ(w.HandleMessage(toolkit::kMsgNcHitTest, 0, toolkit::MakePointParam(c.x, c.y)), c.expected) << c.why;
    }
}

TEST_F(ToolkitWindowTest, HandlersRunInOrderAndFalseStopsTheLaterOnes) {
    // The setup runs before Create, when no controls exist yet, so the handlers are added through
    // Inspect instead.
    auto run = Start([](TestWindow& w) {
        (void)w;  // handlers are added once the controls exist, below
    });
    TestWindow& w = run->window();
    // Inspect runs on the window's thread, so the handler list is not changed while the loop may
    // be reading it.
    ASSERT_TRUE(session.user.Inspect(kClass, [](toolkit::WindowImplBase& base) {
        auto& tw = static_cast<TestWindow&>(base);
        auto& handlers = tw.ControlByName(L"ok")->notifyHandlers;
        handlers += [&tw](toolkit::Notification& n) { tw.Log(L"first:" + n.type); return true; };
        handlers += [&tw](toolkit::Notification& n) { tw.Log(L"second:" + n.type); return false; };
        handlers += [&tw](toolkit::Notification& n) { tw.Log(L"third:" + n.type); return true; };
    }));
    EXPECT_EQ(session.user.Click(kClass, L"ok"), ClickResult::Clicked);
    // The second handler returns false, so the third never runs. The window's own OnNotification
    // still logs the click, and a click on ok does not close the window.
    EXPECT_EQ(w.TakeLog(), (std::vector<std::wstring>{L"first:click", L"second:click", L"window:click:ok"}));
    EXPECT_TRUE(w.IsWindow()) << "a click on another button does not close";
}

TEST_F(ToolkitWindowTest, OptionSendsClickThenSelectChanged) {
    auto run = Start();
    TestWindow& w = run->window();
    // One toggle sends click and then selectchanged, and selects the option. The second toggle
    // clears it again.
    EXPECT_TRUE(session.user.Toggle(kClass, L"agree"));
    EXPECT_TRUE(session.user.Control(kClass, L"agree").selected);
    EXPECT_EQ(w.TakeLog(), (std::vector<std::wstring>{L"window:click:agree", L"window:selectchanged:agree"}));
    EXPECT_TRUE(session.user.Toggle(kClass, L"agree"));
    EXPECT_FALSE(session.user.Control(kClass, L"agree").selected);
}

// off is disabled in the skin and hiddenbtn is invisible. under (20,250..80,290) lies beneath the
// later label over (10,240..90,295). There is no control named missing. None of these clicks may
// log anything.
TEST_F(ToolkitWindowTest, ClicksThatDoNotReachAnEnabledControlDoNothing) {
    auto run = Start();
    TestWindow& w = run->window();
    EXPECT_EQ(session.user.Click(kClass, L"off"), ClickResult::Disabled);
    EXPECT_EQ(session.user.Click(kClass, L"hiddenbtn"), ClickResult::Hidden);
    EXPECT_EQ(session.user.Click(kClass, L"under"), ClickResult::Covered);
    EXPECT_EQ(session.user.Click(kClass, L"missing"), ClickResult::NoControl);
    // With the 50 ms timeout, NoWindow comes back quickly. The 15 s timeout is put back for the
    // rest of the test.
    session.user.SetTimeout(std::chrono::milliseconds(50));  // waits for a window that never comes
    EXPECT_EQ(session.user.Click(L"NoSuchWndUI", L"ok"), ClickResult::NoWindow);
    session.user.SetTimeout(std::chrono::milliseconds(15000));
    EXPECT_TRUE(w.TakeLog().empty());

    // Enabling the button from the window's thread makes the same click work.
    session.user.Inspect(kClass, [](toolkit::WindowImplBase& b) { b.ControlByName(L"off")->SetEnabled(true); });
    EXPECT_EQ(session.user.Click(kClass, L"off"), ClickResult::Clicked);
    EXPECT_EQ(w.TakeLog(), (std::vector<std::wstring>{L"window:click:off"}));
}

TEST_F(ToolkitWindowTest, TypingReplacesTheTextOfAnEnabledEdit) {
    auto run = Start();
    TestWindow& w = run->window();
    // Typing replaces the whole text and sends one textchanged. A hidden edit and a button both
    // refuse typing.
    EXPECT_TRUE(session.user.Type(kClass, L"path", L"D:\\Games\\zeruvoredur"));
    EXPECT_EQ(session.user.Control(kClass, L"path").text, L"D:\\Games\\zeruvoredur");
    EXPECT_EQ(w.TakeLog(), (std::vector<std::wstring>{L"window:textchanged:path"}));
    session.user.Inspect(kClass, [](toolkit::WindowImplBase& b) { b.ControlByName(L"path")->SetVisible(false); });
    EXPECT_FALSE(session.user.Type(kClass, L"path", L"x"));
    EXPECT_FALSE(session.user.Type(kClass, L"ok", L"x")) << "a button is no edit field";
}

TEST_F(ToolkitWindowTest, DraggingMovesTheWindowOnlyFromTheCaptionBand) {
    auto run = Start();
    UiRect before = run->window().GetWindowRect();
    // Starting at (200,150) is below the band, and (380,20) is on closebtn, so neither drag moves
    // the window. A drag from (200,50) moves it by exactly 30,40.
    EXPECT_FALSE(session.user.Drag(kClass, 200, 150, 30, 40));
    EXPECT_FALSE(session.user.Drag(kClass, 380, 20, 30, 40)) << "over the close button";
    EXPECT_EQ(run->window().GetWindowRect(), before);
    EXPECT_TRUE(session.user.Drag(kClass, 200, 50, 30, 40));
    EXPECT_EQ(run->window().GetWindowRect(), (UiRect{before.left + 30, before.top + 40, before.right + 30, before.bottom + 40}));
}

enum class Act { CloseButton, Escape, SystemClose, OwnClose };

struct CloseCase {
    const char* name;
    Act act;
    int expected;
};

class ClosingCodeTest : public ToolkitWindowTest, public testing::WithParamInterface<CloseCase> {};

// The close button ends the loop with 8, Escape with 1, a system close with 0, and Close passes
// its own argument. Each close must destroy the window once. Windows().back() is taken as the
// record of this window, the last one the session created.
TEST_P(ClosingCodeTest, RunModalReturnsTheCodeOfTheClose) {
    auto run = Start();
    switch (GetParam().act) {
        case Act::CloseButton: EXPECT_EQ(session.user.Click(kClass, L"closebtn"), ClickResult::Clicked); break;
        case Act::Escape: EXPECT_TRUE(session.user.PressEscape(kClass)); break;
        case Act::SystemClose: EXPECT_TRUE(session.user.SystemClose(kClass)); break;
        case Act::OwnClose: run->window().Close(-1); break;
    }
    EXPECT_EQ(run->Join(), GetParam().expected);
    EXPECT_FALSE(run->window().IsWindow());
    EXPECT_EQ(run->window().destroyed, 1);
    EXPECT_TRUE(session.backend.Windows().back().destroyed);
}

INSTANTIATE_TEST_SUITE_P(Codes, ClosingCodeTest,
                         testing::Values(CloseCase{"CloseButton", Act::CloseButton, 8},
                                         CloseCase{"Escape", Act::Escape, 1},
                                         CloseCase{"SystemClose", Act::SystemClose, 0},
                                         CloseCase{"OwnClose", Act::OwnClose, -1}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ToolkitWindowTest, WithoutTheBaseKeyHandlingEscapeAndEnterDoNothing) {
    // With baseKeys false, OnEnterOrEscape returns false without calling the base. Both keys are
    // delivered, but the window stays open until the system close returns 0.
    auto run = Start([](TestWindow& w) { w.baseKeys = false; });
    EXPECT_TRUE(session.user.PressEscape(kClass));
    EXPECT_TRUE(session.user.PressEnter(kClass));
    // Both presses were handled before this call ran on the window's thread.
    EXPECT_TRUE(session.user.Inspect(kClass, [](toolkit::WindowImplBase&) {}));
    EXPECT_TRUE(run->window().IsWindow());
    EXPECT_TRUE(session.user.SystemClose(kClass));
    EXPECT_EQ(run->Join(), 0);
}

TEST_F(ToolkitWindowTest, EnterDoesNotCloseEvenWithTheBaseKeyHandling) {
    auto run = Start();
    // With base handling, Enter leaves the window open and only Escape closes it, with code 1.
    EXPECT_TRUE(session.user.PressEnter(kClass));
    EXPECT_TRUE(session.user.Inspect(kClass, [](toolkit::WindowImplBase&) {}));
    EXPECT_TRUE(run->window().IsWindow());
    EXPECT_TRUE(session.user.PressEscape(kClass));
    EXPECT_EQ(run->Join(), 1);
}

TEST_F(ToolkitWindowTest, ARefusedCloseKeepsTheWindowAndTheLastCodeIsReturned) {
    // refuseClose makes OnCloseRequest report handled after calling the base, so the system close
    // and the close button are each counted and refused. The final Close(1) is the third request,
    // and its code is returned.
    auto run = Start([](TestWindow& w) { w.refuseClose = true; });
    EXPECT_TRUE(session.user.SystemClose(kClass));
    EXPECT_EQ(session.user.Click(kClass, L"closebtn"), ClickResult::Clicked);
    EXPECT_TRUE(session.user.Inspect(kClass, [](toolkit::WindowImplBase&) {}));
    EXPECT_TRUE(run->window().IsWindow());
    EXPECT_TRUE(session.user.WaitForWindow(kClass));
    run->window().refuseClose = false;
    run->window().Close(1);
    EXPECT_EQ(run->Join(), 1);
    EXPECT_EQ(run->window().closeRequests, 3);
    EXPECT_EQ(run->window().destroyed, 1);
}

// Counts runs and frees of posted tasks and where they ran.
struct TaskStats {
    std::atomic<int> runs{0};
    std::atomic<int> freed{0};
    std::thread::id ranOn;
};

// The destructor counts frees, which lets a test check that a task is deleted whether it ran or
// was dropped.
class CountingTask : public toolkit::WindowTask {
public:
    explicit CountingTask(TaskStats& stats, std::function<void(toolkit::WindowImplBase&)> body = nullptr)
        : stats_(stats), body_(std::move(body)) {}
    ~CountingTask() override { ++stats_.freed; }
    bool Run(toolkit::WindowImplBase& w) override {
        stats_.ranOn = std::this_thread::get_id();
        ++stats_.runs;
        if (body_) body_(w);
        return true;
    }

private:
    TaskStats& stats_;
    std::function<void(toolkit::WindowImplBase&)> body_;
};

TEST_F(ToolkitWindowTest, PostedTaskRunsOnTheWindowThreadAndIsFreed) {
    auto run = Start();
    TaskStats stats;
    ASSERT_TRUE(run->window().PostTask("SetProcessValue", std::make_unique<CountingTask>(stats)));
    // The Inspect call queued after the task returns only after the task has run and been freed.
    EXPECT_TRUE(session.user.Inspect(kClass, [](toolkit::WindowImplBase&) {}));  // after the task
    EXPECT_EQ(stats.runs, 1);
    EXPECT_EQ(stats.freed, 1);
    EXPECT_EQ(stats.ranOn, run->window().GetThreadId());
    EXPECT_NE(stats.ranOn, std::this_thread::get_id());
    run->window().Close(1);
    EXPECT_EQ(run->Join(), 1);
}

// The first task holds the window's thread until release is set, so the three tasks posted after
// it stay queued. Close marks the window as closing. A later PostTask fails and frees its task at
// once, even before release. After release, the queued tasks are freed without running: 3 freed, 0
// runs.
TEST_F(ToolkitWindowTest, TasksQueuedBeforeCloseAreDroppedAndFreed) {
    auto run = Start();
    TestWindow& w = run->window();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocking;
    TaskStats blocker, queued;
    ASSERT_TRUE(w.PostTask("block", std::make_unique<CountingTask>(blocker, [&blocking, released](toolkit::WindowImplBase&) {
        blocking.set_value();
        released.wait();
    })));
    blocking.get_future().wait();  // the window's thread is inside the first task
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.PostTask("SetProcessValue", std::make_unique<CountingTask>(queued)));
    w.Close(1);
    EXPECT_TRUE(w.IsClosing());
    TaskStats late;
    EXPECT_FALSE(w.PostTask("ErrorClose", std::make_unique<CountingTask>(late))) << "refused once closing";
    EXPECT_EQ(late.freed, 1);
    release.set_value();
    EXPECT_EQ(run->Join(), 1);
    EXPECT_EQ(blocker.runs, 1);
    EXPECT_EQ(queued.runs, 0);
    EXPECT_EQ(queued.freed, 3);
    EXPECT_EQ(late.runs, 0);
}

// gate keeps the window's thread waiting until every task is queued. The close message with wParam
// 4 ends RunModal with 4. The two tasks behind it are freed unrun, and once the window is gone
// both PostTask and PostMessage fail, and the refused task is freed at once.
TEST_F(ToolkitWindowTest, TasksPendingWhenTheWindowGoesAwayAreFreedUnrun) {
    auto run = Start();
    TestWindow& w = run->window();
    TaskStats gate, destroyer, pending;
    // Hold the window's thread until every task is queued, so none runs early.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(w.PostTask("gate", std::make_unique<CountingTask>(gate, [released](toolkit::WindowImplBase&) {
        released.wait();
    })));
    // The next task destroys the window the way a handled close request does.
    ASSERT_TRUE(w.PostTask("close", std::make_unique<CountingTask>(destroyer, [](toolkit::WindowImplBase& b) {
        b.HandleMessage(toolkit::kMsgClose, 4, 0);
    })));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.PostTask("SetProcessValue", std::make_unique<CountingTask>(pending)));
    release.set_value();
    EXPECT_EQ(run->Join(), 4);
    EXPECT_EQ(pending.runs, 0);
    EXPECT_EQ(pending.freed, 2);
    TaskStats after;
    EXPECT_FALSE(w.PostTask("SetProcessValue", std::make_unique<CountingTask>(after)));
    EXPECT_EQ(after.freed, 1);
    EXPECT_FALSE(w.PostMessage(toolkit::kMsgUser, 0, 0));
}

TEST_F(ToolkitWindowTest, SendMessageFromAnotherThreadWaitsForTheWindowThread) {
    auto run = Start();
    TestWindow& w = run->window();
    // SendMessage blocks the test thread until the window's thread answers lParam+1, so 41 gives
    // 42, and echoThread records that thread. Once the window is gone, it returns 0 without
    // waiting.
    EXPECT_EQ(w.SendMessage(toolkit_test::kEchoMessage, 0, 41), 42);
    EXPECT_EQ(w.echoThread, w.GetThreadId());
    w.Close(1);
    EXPECT_EQ(run->Join(), 1);
    EXPECT_EQ(w.SendMessage(toolkit_test::kEchoMessage, 0, 41), 0) << "a gone window answers at once";
}

TEST_F(ToolkitWindowTest, SendMessageToAWindowThatGoesAwayReturns) {
    auto run = Start();
    TestWindow& w = run->window();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<toolkit::ThreadQueue> queue;
    std::promise<void> blocking;
    TaskStats blocker;
    // The task keeps the window thread's queue and blocks, so the SendMessage from another thread
    // stays pending. After release, the window is destroyed with that message still queued.
    ASSERT_TRUE(w.PostTask("block", std::make_unique<CountingTask>(blocker, [&](toolkit::WindowImplBase& b) {
        queue = toolkit::CurrentThreadQueue();
        blocking.set_value();
        released.wait();
        b.HandleMessage(toolkit::kMsgClose, 1, 0);  // destroyed with the sent message pending
    })));
    blocking.get_future().wait();
    auto sent = std::async(std::launch::async, [&w] { return w.SendMessage(toolkit_test::kEchoMessage, 0, 1); });
    // Yields up to 100000 times until the sent message shows up in the queue, so the test knows it
    // is pending before the window is destroyed.
    for (int i = 0; i < 100000 && queue->PendingCount() == 0; ++i) std::this_thread::yield();
    ASSERT_EQ(queue->PendingCount(), 1u);
    release.set_value();
    // A send to a window destroyed with the message pending returns 0 instead of blocking forever.
    EXPECT_EQ(sent.get(), 0);
    EXPECT_EQ(run->Join(), 1);
}

TEST_F(ToolkitWindowTest, MissingSkinLeavesAnEmptyWindowWithoutControlsReady) {
    // Without a skin, Create still succeeds and keeps the given size 320 x 200, giving 5..325 by
    // 5..205. There is no root, every point is client, a system close command destroys the window
    // directly, and RunModal on the gone window returns 0.
    TestWindow w(L"Test.xml", 977);  // no such resource
    ASSERT_NE(w.Create(0, L"", 0, 0, 5, 5, 320, 200), 0u);
    EXPECT_TRUE(w.IsWindow());
    EXPECT_EQ(w.ready, 0);
    EXPECT_EQ(w.GetRoot(), nullptr);
    EXPECT_EQ(w.ControlByName(L"ok"), nullptr);
    EXPECT_EQ(w.GetWindowRect(), (UiRect{5, 5, 325, 205}));
    EXPECT_EQ(w.HitTest(10, 10), toolkit::kHitClient);
    w.HandleMessage(toolkit::kMsgSysCommand, toolkit::kSysCommandClose, 0);
    EXPECT_FALSE(w.IsWindow());
    EXPECT_EQ(w.RunModal(), 0);
}

class BadDescriptionWindowTest : public ToolkitWindowTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(BadDescriptionWindowTest, ShowsTheErrorAndEndsTheProcessWithOne) {
    std::vector<int> exits;
    // The exit handler records the code instead of ending the process, and it is cleared before
    // the checks so it does not outlive the captured vector. The queued Ok answers the error box.
    platform::SetExitHandler([&exits](int code) { exits.push_back(code); });
    session.user.QueueMessageBoxAnswer(platform::DialogResult::Ok);
    TestWindow w(GetParam());
    EXPECT_EQ(w.Create(0, L"", 0, 0), 0u);
    platform::SetExitHandler(nullptr);
    EXPECT_EQ(exits, std::vector<int>{1});
    auto boxes = session.user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::Error);
    // The box text must contain the description's file name.
    EXPECT_NE(boxes[0].request.text.find(GetParam()), std::wstring::npos) << "names the description";
    // The exit handler returned: the window is gone and nothing else runs.
    EXPECT_FALSE(w.IsWindow());
    EXPECT_EQ(w.ready, 0);
    EXPECT_EQ(w.GetRoot(), nullptr);
    EXPECT_EQ(w.RunModal(), 0);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, BadDescriptionWindowTest, testing::Values(L"Broken.xml", L"Missing.xml"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             // Broken.xml cannot be parsed, and Missing.xml is absent from the
                             // package.
                             return info.param == std::wstring(L"Broken.xml") ? "Unparsable" : "Missing";
                         });

TEST_F(ToolkitWindowTest, ControlChangesReachTheBackendAsRedraws) {
    TestWindow w;
    ASSERT_NE(w.Create(0, L"", 0, 0), 0u);
    // Reads the backend's invalidation count again on each call.
    auto redraws = [&] { return session.backend.FindWindow(kClass)->invalidations; };
    int start = redraws();
    auto* bar = w.FindControl<toolkit::CProgressUI>(L"bar");
    ASSERT_NE(bar, nullptr);
    // Only a changed value redraws. 40 adds one. 250 is clamped to 100 and -3 to 0, each a change,
    // which makes start+3. Setting the title to the text the skin already gives it adds nothing.
    bar->SetValue(40);
    EXPECT_EQ(redraws(), start + 1);
    bar->SetValue(40);
    EXPECT_EQ(redraws(), start + 1) << "an unchanged value draws nothing";
    bar->SetValue(250);
    EXPECT_EQ(bar->GetValue(), 100);
    bar->SetValue(-3);
    EXPECT_EQ(bar->GetValue(), 0);
    w.ControlByName(L"title")->SetText(L"标题");
    EXPECT_EQ(redraws(), start + 3) << "the same text draws nothing";
}

}  // namespace

namespace {

TEST_F(ToolkitWindowTest, WindowsOnTwoThreadsRunTheirOwnLoops) {
    // As the completion window runs on the job's thread while the progress window keeps
    // the main thread's loop.
    auto first = Start();
    // The ModalRun constructor already waits for Create, so the second run gets its own thread and
    // loop without going through Start.
    ModalRun second(std::make_unique<TestWindow>());
    ASSERT_NE(second.handle(), 0u);
    EXPECT_NE(first->window().GetThreadId(), second.window().GetThreadId());
    second.window().Close(8);
    EXPECT_EQ(second.Join(), 8);
    EXPECT_TRUE(first->window().IsWindow());
    // The echo of 1+1=2 shows that the first window's loop still answers after the second loop has
    // ended.
    EXPECT_EQ(first->window().SendMessage(toolkit_test::kEchoMessage, 0, 1), 2) << "the first loop still runs";
    first->window().Close(1);
    EXPECT_EQ(first->Join(), 1);
}

}  // namespace
