// The contract between a window and the window it belongs to: modal loops disable the
// owner, dialogs are owned by the window that shows them, centring uses the owner, and a
// quit message outlives the modal loops it passes through.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ToolkitTestWindow.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"
#include "toolkit/Toolkit.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "toolkit/headless/ScriptedUser.h"

namespace {

using namespace std::chrono_literals;
using toolkit::UiRect;
using toolkit::WindowHandle;
using toolkit_test::TestWindow;

// Gives the owned window a class name of its own, so ScriptedUser can find it by "OwnedWndUI"
// while the owner keeps the "TestWndUI" of TestWindow.
class OwnedTestWindow : public TestWindow {
public:
    std::wstring WindowClassName() const override { return L"OwnedWndUI"; }
};

// Each test must call StartToolkit before creating any window. gtest runs TearDown before it
// destroys the members, so the toolkit is shut down while the backend it was given still exists.
class ToolkitOwnerTest : public testing::Test {
protected:
    void SetUp() override { toolkit_test::RegisterTestSkin(); }
    void TearDown() override { toolkit::Shutdown(); }

    // A work area of its own size (the default: a large screen).
    void StartToolkit(UiRect workArea = UiRect{0, 0, 1920, 1040}) {
        // The backend is created first, and the user is bound to it before the toolkit sees the
        // backend.
        backend = std::make_unique<toolkit::HeadlessBackend>(workArea);
        user = std::make_unique<toolkit::ScriptedUser>(*backend);
        toolkit::Initialize(backend.get());
    }
    // Searches the backend's records and returns a copy, so a test that waits for a change must
    // call it again each time, as the WaitUntil lambda does. An unknown handle adds a non-fatal
    // failure and returns a default record so the test can go on.
    toolkit::HeadlessWindowRecord Record(WindowHandle h) {
        for (const auto& r : backend->Windows()) {
            if (r.handle == h) return r;
        }
        ADD_FAILURE() << "no window " << h;
        return {};
    }

    testing_support::ScopedSystemRoot root;
    std::unique_ptr<toolkit::HeadlessBackend> backend;
    std::unique_ptr<toolkit::ScriptedUser> user;
};

// Runs an owned window modally on a thread of its own.
struct OwnedRun {
    // Create and RunModal both run on the new thread, so the window belongs to that thread. The
    // constructor waits on madeFuture, so handle holds Create's result, or 0, once it returns. A
    // task posted before RunModal runs only once the modal loop pumps it, on the window's thread.
    // The cast in the task holds because the task is posted to this OwnedTestWindow.
    OwnedRun(WindowHandle owner, std::function<void(OwnedTestWindow&)> inLoop = nullptr) {
        std::promise<WindowHandle> made;
        auto madeFuture = made.get_future();
        thread = std::thread([this, owner, inLoop, &made] {
            made.set_value(window.Create(owner, L"owned", 0x10CE0000, 0));
            if (inLoop) window.PostTask("test", [inLoop](toolkit::WindowImplBase& w) {
                inLoop(static_cast<OwnedTestWindow&>(w));
                return true;
            });
            // Join reads this value through result.
            code.set_value(window.RunModal());
        });
        handle = madeFuture.get();
    }
    // A test that stopped before Join leaves the thread joinable. Closing with code 0 ends the
    // loop so the join can finish, and a joinable std::thread must not be destroyed.
    ~OwnedRun() {
        if (thread.joinable()) {
            window.Close(0);
            thread.join();
        }
    }
    // Join may be called only once: the thread can be joined once and the future read once.
    int Join() {
        thread.join();
        return result.get();
    }

    OwnedTestWindow window;
    WindowHandle handle = 0;
    std::thread thread;
    std::promise<int> code;
    // code is declared before result, so the promise already exists when its future is taken.
    std::future<int> result = code.get_future();
};

TEST_F(ToolkitOwnerTest, ModalLoopDisablesTheOwnerUntilTheCloseRequest) {
    StartToolkit();
    TestWindow owner;
    ASSERT_NE(owner.Create(0, L"owner", 0, 0), 0u);
    // The owner lives on the test thread, and the owned window runs its modal loop on OwnedRun's
    // thread.
    OwnedRun run(owner.GetHWND());
    ASSERT_NE(run.handle, 0u);
    ASSERT_TRUE(user->WaitForWindow(L"OwnedWndUI"));
    // The owned window's thread disables the owner, so the test polls the backend for up to 10 s
    // instead of reading it once.
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !Record(owner.GetHWND()).enabled; }, 10s))
        << "the owner takes no input while its modal window runs";
    EXPECT_EQ(run.window.GetOwner(), owner.GetHWND());

    // A system close ends the loop with code 0, the same code ClosingCodeTest expects.
    ASSERT_TRUE(user->SystemClose(L"OwnedWndUI"));
    EXPECT_EQ(run.Join(), 0);
    const auto rec = Record(owner.GetHWND());
    EXPECT_TRUE(rec.enabled);
    EXPECT_GE(rec.focusCount, 1) << "the owner gets the focus back";
}

// With owner 0, ending the modal loop must neither disable nor focus an unrelated window. The
// focus count of 0 shows that focus was not handed to it.
TEST_F(ToolkitOwnerTest, AWindowWithoutOwnerTouchesNoOtherWindow) {
    StartToolkit();
    TestWindow bystander;
    ASSERT_NE(bystander.Create(0, L"other", 0, 0), 0u);
    OwnedRun run(0);
    ASSERT_TRUE(user->WaitForWindow(L"OwnedWndUI"));
    ASSERT_TRUE(user->SystemClose(L"OwnedWndUI"));
    EXPECT_EQ(run.Join(), 0);
    const auto rec = Record(bystander.GetHWND());
    EXPECT_TRUE(rec.enabled);
    EXPECT_EQ(rec.focusCount, 0);
}

TEST_F(ToolkitOwnerTest, DialogsShownByAWindowAreOwnedByIt) {
    StartToolkit();
    // Every message box is answered Ok. The queued folder answer is used up by the one
    // BrowseForFolder call.
    backend->SetAutoAnswer(platform::DialogResult::Ok);
    backend->QueueFolderAnswer(std::wstring(L"D:\\Apps"));
    TestWindow w;
    ASSERT_NE(w.Create(0, L"", 0, 0), 0u);
    EXPECT_EQ(w.ShowMessageBox(L"出错了", L"错误", platform::DialogButtons::Ok, platform::DialogIcon::Error),
              platform::DialogResult::Ok);
    std::wstring chosen;
    EXPECT_TRUE(w.BrowseForFolder(L"选择", &chosen));
    EXPECT_EQ(chosen, L"D:\\Apps");
    // Through the platform service a box has no owner.
    platform::ShowMessageBox(L"无主", L"错误提示", platform::DialogButtons::Ok, platform::DialogIcon::None);

    // The boxes are recorded in the order they were shown: index 0 is the box the window showed,
    // index 1 is the box shown through the platform service.
    const auto boxes = backend->MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, w.GetHWND());
    EXPECT_EQ(boxes[0].request.text, L"出错了");
    EXPECT_EQ(boxes[1].owner, 0u);
    ASSERT_EQ(backend->FolderBrowsers().size(), 1u);
    EXPECT_EQ(backend->FolderBrowsers()[0].owner, w.GetHWND());
}

struct CentreCase {
    const char* name;
    UiRect workArea;
    bool owned;
    UiRect ownerRect;  // when owned
    UiRect expected;   // the 400 x 300 window afterwards
};

// Reuses the owner fixture so each row can start the toolkit with its own work area.
class ToolkitCentreTest : public ToolkitOwnerTest, public testing::WithParamInterface<CentreCase> {};

// The skin makes w 400 x 300. It is centred on the owner's rectangle when owned, and on the work
// area otherwise.
TEST_P(ToolkitCentreTest, CentresOnTheOwnerOrTheWorkArea) {
    const CentreCase& c = GetParam();
    StartToolkit(c.workArea);
    TestWindow owner;
    ASSERT_NE(owner.Create(0, L"owner", 0, 0), 0u);
    owner.MoveWindow(c.ownerRect.left, c.ownerRect.top, c.ownerRect.Width(), c.ownerRect.Height());
    TestWindow w;
    ASSERT_NE(w.Create(c.owned ? owner.GetHWND() : 0, L"", 0, 0), 0u);
    w.CenterOnScreen();
    EXPECT_EQ(w.GetWindowRect(), c.expected);
}

const CentreCase kCentre[] = {
    {"WorkArea", {0, 0, 1920, 1040}, false, {0, 0, 100, 100}, {760, 370, 1160, 670}},
    {"WorkAreaBelowATaskBar", {0, 40, 1024, 768}, false, {0, 0, 100, 100}, {312, 254, 712, 554}},
    {"Owner", {0, 0, 1920, 1040}, true, {1000, 100, 1600, 500}, {1100, 150, 1500, 450}},
    {"OwnerAtTheEdgeKeepsItOnScreen", {0, 0, 1920, 1040}, true, {1800, 900, 1900, 1000}, {1520, 740, 1920, 1040}},
    {"ScreenSmallerThanTheWindowKeepsTheCloseButton", {0, 0, 320, 200}, false, {0, 0, 100, 100},
     {-80, 0, 320, 300}},
};

// Each instance is named after the row's name field.
INSTANTIATE_TEST_SUITE_P(Table, ToolkitCentreTest, testing::ValuesIn(kCentre),
                         [](const auto& info) { return std::string(info.param.name); });

// The quit ends the loop, not the window.
TEST_F(ToolkitOwnerTest, AQuitDuringAModalLoopReachesTheLoopAroundIt) {
    // The quit is posted from inside the modal loop. RunModal returns 0 with the window still
    // alive, and the next dispatch on the same thread must see the quit with its code 5. Any
    // mismatch is reported as -1 through one promise.
    StartToolkit();
    std::promise<int> outer;
    std::thread t([&] {
        OwnedTestWindow w;
        w.Create(0, L"quits", 0, 0);
        w.PostTask("quit", [](toolkit::WindowImplBase&) {
            toolkit::PostQuitMessage(5);
            return true;
        });
        const int modal = w.RunModal();
        int code = -1;
        // What the outer loop of the thread sees next.
        toolkit::DispatchResult r = toolkit::DispatchOneMessage(&code);
        outer.set_value(r == toolkit::DispatchResult::Quit && modal == 0 && w.IsWindow() ? code : -1);
        w.Close(0);
        // The close has to be pumped until the window is gone, before w is destroyed at the end of
        // the lambda.
        toolkit::PumpMessagesUntil([&] { return !w.IsWindow(); }, 10s);
    });
    EXPECT_EQ(outer.get_future().get(), 5);
    t.join();
}

// The quit is posted before the box opens. The box must still wait for its answer, and the quit
// with code 9 must still be waiting for the next dispatch after the box closes.
TEST_F(ToolkitOwnerTest, AQuitDuringABoxWaitsUntilTheBoxIsAnswered) {
    StartToolkit();
    std::promise<int> after;
    std::thread t([&] {
        OwnedTestWindow w;
        w.Create(0, L"box", 0, 0);
        toolkit::PostQuitMessage(9);
        w.ShowMessageBox(L"t", L"c", platform::DialogButtons::OkCancel, platform::DialogIcon::None);
        int code = -1;
        toolkit::DispatchResult r = toolkit::DispatchOneMessage(&code);
        after.set_value(r == toolkit::DispatchResult::Quit ? code : -1);
    });
    // The test thread waits until the box is open, then answers it Ok from outside the box's
    // thread.
    ASSERT_TRUE(backend->WaitForMessageBoxCount(1, 10s));
    ASSERT_TRUE(backend->AnswerOpenMessageBox(platform::DialogResult::Ok, 10s));
    EXPECT_EQ(after.get_future().get(), 9);
    t.join();
    // An Ok answer shows that the box was ended by the answer, not by the pending quit.
    EXPECT_EQ(*backend->MessageBoxes()[0].answer, platform::DialogResult::Ok) << "the box was not cut short";
}

}  // namespace
