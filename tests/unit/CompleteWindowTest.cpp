// The completion window on its own: its text, and how each way of leaving it ends.
#include "ui/CompleteWnd.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/ProcessExit.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

// Class name by which the scripted user finds the completion window.
const wchar_t kClass[] = L"CompleteWndUI";

// act performs one way of leaving the window, code is RunModal's expected result, and
// exitRequested tells whether that way asks to end the process.
struct LeaveCase {
    const char* name;
    std::function<bool(toolkit::ScriptedUser&)> act;
    int code;
    bool exitRequested;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class CompleteWindowTest : public ::testing::TestWithParam<LeaveCase> {
protected:
    void SetUp() override {
        // The exit handler records codes instead of ending the test process. TearDown removes it
        // again.
        platform::SetExitHandler([this](int code) { exits_.push_back(code); });
    }
    void TearDown() override { platform::SetExitHandler(nullptr); }

    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
    std::vector<int> exits_;  // written on the window's thread, read after the join
};

TEST_P(CompleteWindowTest, EndsItsLoopAsTheUserLeftIt) {
    std::promise<int> code;
    // The window is created and run on its own thread, so this thread can act as the user while
    // RunModal blocks.
    std::thread owner([&code] {
        CompleteWnd* w = CompleteWnd::GetInstance();
        if (w->Create(0, L"Orvane云电脑安装程序", 0x10CE0000, 0x100) == 0) {
            // INT_MIN marks a failed Create and cannot equal any expected code.
            code.set_value(INT_MIN);
            return;
        }
        w->CenterOnScreen();
        code.set_value(w->RunModal());
    });
    toolkit::ScriptedUser& user = session_.user;
    EXPECT_TRUE(user.WaitForWindow(kClass));
    EXPECT_EQ(user.Control(kClass, L"note").text, L"安装完成");
    EXPECT_EQ(user.Control(kClass, L"start").text, L"立即体验");
    EXPECT_TRUE(user.PressEnter(kClass));
    EXPECT_TRUE(user.WaitForWindow(kClass)) << "Enter is not taken";
    EXPECT_TRUE(GetParam().act(user));
    owner.join();
    EXPECT_EQ(code.get_future().get(), GetParam().code);
    EXPECT_EQ(CompleteWnd::GetInstance()->ExitRequested(), GetParam().exitRequested);
    // Only the close button records an exit, with code 0. The other ways of leaving record none.
    EXPECT_EQ(exits_, GetParam().exitRequested ? std::vector<int>{0} : std::vector<int>{});
    // Releasing the singleton gives the next case a fresh window.
    CompleteWnd::ReleaseInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, CompleteWindowTest,
    ::testing::Values(
        LeaveCase{"StartButton", [](toolkit::ScriptedUser& u) { return u.Click(kClass, L"start") == toolkit::ClickResult::Clicked; }, 8, false},
        LeaveCase{"Escape", [](toolkit::ScriptedUser& u) { return u.PressEscape(kClass); }, 1, false},
        LeaveCase{"SystemClose", [](toolkit::ScriptedUser& u) { return u.SystemClose(kClass); }, 0, false},
        LeaveCase{"CloseButtonEndsTheProcess", [](toolkit::ScriptedUser& u) { return u.Click(kClass, L"closebtn") == toolkit::ClickResult::Clicked; }, 8, true}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
