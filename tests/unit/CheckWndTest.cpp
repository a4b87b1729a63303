// The check window over the headless toolkit, with a probe the test controls.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/UIHelp.h"
#include "check/CheckWnd.h"
#include "platform/Resources.h"
#include "support/ModalWindow.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using CheckRun = testing_support::ModalWindow<CCheckWnd>;

// Class name by which the scripted user and the backend find the check window.
const wchar_t kClass[] = L"CheckWndUI";

// Holds the probe until the test lets it answer.
class Gate {
public:
    // Opening in the destructor releases a probe still blocked in Wait, so the window's thread can
    // finish. call_once makes a second Open harmless, because setting a promise's value twice
    // throws.
    ~Gate() { Open(); }
    void Open() {
        std::call_once(once_, [this] { promise_.set_value(); });
    }
    void Wait() { future_.wait(); }

private:
    std::once_flag once_;
    std::promise<void> promise_;
    // promise_ is declared before future_, so it is constructed first; get_future needs that. The
    // future is shared so that Wait can be called from any thread.
    std::shared_future<void> future_ = promise_.get_future().share();
};

class CheckWindow : public ::testing::Test {
protected:
    // Clears the CUIHelp singleton so that installType and windowRect from an earlier test cannot
    // satisfy this one.
    void SetUp() override { CUIHelp::ResetForTesting(); }

    // The lambda copies commandLine into the window. The assertions stop the test if the window
    // has no handle or never shows up for the scripted user.
    void Start(CCheckWnd::Probe probe, const std::string& commandLine = "") {
        run_ = std::make_unique<CheckRun>(std::make_unique<CCheckWnd>(std::move(probe)),
                                     [commandLine](CCheckWnd& w) { w.commandLine = commandLine; });
        ASSERT_NE(0u, run_->handle());
        ASSERT_TRUE(session_.user.WaitForWindow(kClass));
    }
    // The probe blocks until gate_.Open and then answers with code, so the test decides how long
    // the check lasts.
    CCheckWnd::Probe GatedProbe(_CHECKTYPE code) {
        return [this, code](std::string&) {
            gate_.Wait();
            return code;
        };
    }
    // A window counts as open while the backend still has a record for it that is not marked
    // destroyed.
    bool IsOpen() const {
        auto record = session_.backend.FindWindow(kClass);
        return record && !record->destroyed;
    }

    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
    std::unique_ptr<CheckRun> run_;
    Gate gate_;  // destroyed first: a probe still waiting answers, so the window can go
};

TEST_F(CheckWindow, RefusesEveryCloseUntilTheCheckIsDone) {
    Start(GatedProbe(CHECK_UPGRADE), "x");  // a command line: 1 s minimum
    std::this_thread::sleep_for(1500ms);    // past the minimum time, so only the check holds it
    EXPECT_TRUE(session_.user.SystemClose(kClass));
    EXPECT_TRUE(session_.user.PressEscape(kClass));
    EXPECT_TRUE(session_.user.PressEnter(kClass));
    EXPECT_TRUE(IsOpen()) << "a close during the check is ignored";
    // checkDone is still false, so the window stays only because the check is running.
    EXPECT_FALSE(run_->window().checkDone.load());

    gate_.Open();
    // Join gives 1 once the check ends, and the probe's answer becomes installType.
    EXPECT_EQ(1, run_->Join());
    EXPECT_TRUE(run_->window().checkDone.load());
    EXPECT_EQ(CHECK_UPGRADE, CUIHelp::GetInstance()->installType);
}

struct MinimumCase {
    const char* name;
    const char* commandLine;
    std::chrono::milliseconds minimum;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const MinimumCase& c, std::ostream* os) { *os << c.name; }

class CheckWindowMinimum : public CheckWindow, public ::testing::WithParamInterface<MinimumCase> {};

TEST_P(CheckWindowMinimum, AQuickCheckStillKeepsTheWindowUp) {
    const MinimumCase& c = GetParam();
    Start([](std::string&) { return CHECK_INSTALL; }, c.commandLine);
    const Clock::time_point created = run_->createdAt();

    // Shortly before the minimum time the window is still there and still refuses a close.
    std::this_thread::sleep_until(created + c.minimum - 400ms);
    // The return value is not checked. Only whether the window survived the close matters.
    session_.user.SystemClose(kClass);
    const bool open = IsOpen();
    if (Clock::now() < created + c.minimum) {  // a stalled test thread proves nothing
        EXPECT_TRUE(open) << "closed before its minimum time";
    }

    EXPECT_EQ(1, run_->Join());
    // The run lasts at least its minimum. With no command line that is 3000 ms, even though this
    // probe answers at once.
    EXPECT_GE(run_->endedAt() - created, c.minimum);
    EXPECT_EQ(CHECK_INSTALL, CUIHelp::GetInstance()->installType);
}

// An empty command line keeps the window up for 3000 ms, and any non-empty one for 1000 ms.
const MinimumCase kMinimums[] = {
    {"NoCommandLine", "", 3000ms},
    {"AnyCommandLine", "whatever", 1000ms},
};

// Names each instantiated test after its case, for example
// Table/CheckWindowMinimum.AQuickCheckStillKeepsTheWindowUp/NoCommandLine.
INSTANTIATE_TEST_SUITE_P(Table, CheckWindowMinimum, ::testing::ValuesIn(kMinimums),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckWindow, StoresWhereTheUserDraggedItAndTheCode) {
    Start(GatedProbe(CHECK_REPAIR));
    const toolkit::UiRect before = session_.backend.FindWindow(kClass)->rect;
    // Drags from point (300, 200) by -123 horizontally and +77 vertically.
    ASSERT_TRUE(session_.user.Drag(kClass, 300, 200, -123, 77)) << "the whole window drags";
    gate_.Open();
    EXPECT_EQ(1, run_->Join());

    // The stored rect is the dragged position with a size of 600 by 422. For example, right =
    // before.left - 123 + 600.
    const WindowRect stored = CUIHelp::GetInstance()->windowRect;
    EXPECT_EQ(before.left - 123, stored.left);
    EXPECT_EQ(before.top + 77, stored.top);
    EXPECT_EQ(before.left - 123 + 600, stored.right);
    EXPECT_EQ(before.top + 77 + 422, stored.bottom);
    EXPECT_EQ(CHECK_REPAIR, CUIHelp::GetInstance()->installType);
}

TEST_F(CheckWindow, AProbeThatThrowsStillEndsTheCheck) {
    // Even when the probe throws, Join gives 1 and installType becomes CHECK_NET_ERROR.
    Start([](std::string&) -> _CHECKTYPE { throw std::runtime_error("answer without a number"); }, "x");
    EXPECT_EQ(1, run_->Join());
    EXPECT_EQ(CHECK_NET_ERROR, CUIHelp::GetInstance()->installType);
}

TEST_F(CheckWindow, TheProbeWorksOnTheWindowsCommandLine) {
    std::string seen;
    Start(
        [&seen](std::string& commandLine) {
            // The probe gets the window's commandLine by reference, so this assignment changes the
            // field checked below.
            commandLine = "lowered";
            seen = commandLine;
            return CHECK_UNINSTALL;
        },
        "UNINSTALL");
    EXPECT_EQ(1, run_->Join());
    EXPECT_EQ("lowered", run_->window().commandLine) << "changed in place";
    EXPECT_EQ(CHECK_UNINSTALL, CUIHelp::GetInstance()->installType);
}

TEST_F(CheckWindow, WithoutItsSkinNoCheckStartsAndTheSystemMayCloseIt) {
    // The skin is resource ZIPRES/102. Unregistering it before Start brings the window up without
    // it, and registering it again right after Start restores it.
    const platform::ResourceEntry* skin = platform::FindModuleResource(L"ZIPRES", 102);
    ASSERT_NE(nullptr, skin);
    platform::UnregisterModuleResource(L"ZIPRES", 102);
    bool probed = false;
    Start([&probed](std::string&) {
        probed = true;
        return CHECK_INSTALL;
    });
    platform::RegisterModuleResources(skin, 1);

    // Without the skin a system close is accepted, Join gives 0, and the probe is never called.
    EXPECT_TRUE(session_.user.SystemClose(kClass));
    EXPECT_EQ(0, run_->Join()) << "an empty window must not hang the installer";
    EXPECT_FALSE(probed);
}

}  // namespace
