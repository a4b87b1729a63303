// The prompt for an existing installation over the headless toolkit; its start button
// starts a real client (the demo client, under a name of this test's own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/UIHelp.h"
#include "install/ProcessControl.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "support/ChildProcess.h"
#include "support/ModalWindow.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"
#include "ui/StartUpdateWnd.h"

namespace {

namespace fs = std::filesystem;
using toolkit::ClickResult;
using PromptRun = testing_support::ModalWindow<CStartUpdateWnd>;

// The window class name by which the headless backend and the scripted user find the prompt.
const wchar_t kClass[] = L"StartUpdateWndUI";
// Without a trailing separator, as a registry value may hold it.
const wchar_t kInstallDir[] = L"C:\\Apps\\Orvane";
const wchar_t kClientExe[] = L"promptClient.exe";

class StartPrompt : public ::testing::Test {
protected:
    // The CUIHelp singleton is reset first so no earlier test's state leaks in; installDir and
    // clientExe are set before any window reads them, and the install directory is created under
    // the root's native mapping.
    void SetUp() override {
        CUIHelp::ResetForTesting();
        CUIHelp::GetInstance()->installDir = kInstallDir;
        CUIHelp::GetInstance()->clientExe = kClientExe;
        fs::create_directories(root_.Native(kInstallDir));
    }
    void TearDown() override {
        // Ends the demo client that StartedClient recorded, so no client process outlives the
        // test.
        if (clientPid_ != 0) TerminateProcessById(clientPid_);
    }

    void Start(_CHECKTYPE type) {
        // The install type is set before the window is built, since the prompt's texts depend on
        // it.
        CUIHelp::GetInstance()->installType = type;
        run_ = std::make_unique<PromptRun>(std::make_unique<CStartUpdateWnd>());
        ASSERT_NE(0u, run_->handle());
        ASSERT_TRUE(user().WaitForWindow(kClass));
        // Moving the prompt to (210,120) gives the tests known coordinates to find later in
        // CUIHelp's windowRect.
        ASSERT_TRUE(user().MoveWindow(kClass, 210, 120));
    }
    // The demo client placed as the installed client; it records its start beside itself.
    void PlaceClient() {
        const std::string demo = std::string(ORVANE_BINARY_DIR) + "/demo/package/ovClient.exe";
        ASSERT_TRUE(fs::exists(demo));
        // overwrite_existing lets the copy replace a client already placed earlier.
        fs::copy_file(demo, ClientFile(), fs::copy_options::overwrite_existing);
    }
    std::string ClientFile() const { return root_.Native(std::wstring(kInstallDir) + L"\\" + kClientExe); }
    // Waits for the record file, then polls up to 200 times at 10 ms until "pid=" is followed by a
    // space, which shows the number is fully written. It parses the decimal after the 4-character
    // "pid=" (for example "pid=4321 " gives 4321) and keeps it for TearDown. It returns 0 if the
    // file never appears or the number never completes.
    uint32_t StartedClient() {
        const std::string record = root_.Native(std::wstring(kInstallDir) + L"\\ovClient.started");
        if (!testing_support::WaitForFile(record)) return 0;
        for (int i = 0; i < 200; ++i) {
            const std::string text = testing_support::ReadFileBytes(record);
            const size_t at = text.find("pid=");
            if (at != std::string::npos && text.find(' ', at) != std::string::npos) {
                clientPid_ = static_cast<uint32_t>(std::strtoul(text.c_str() + at + 4, nullptr, 10));
                return clientPid_;
            }
            platform::SleepMs(10);
        }
        return 0;
    }
    toolkit::ScriptedUser& user() { return session_.user; }
    bool IsOpen() const {
        auto record = session_.backend.FindWindow(kClass);
        // A window that was created and then destroyed keeps its record, so the destroyed flag
        // must also be checked.
        return record && !record->destroyed;
    }

    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
    std::unique_ptr<PromptRun> run_;
    uint32_t clientPid_ = 0;
};

struct PromptCase {
    const char* name;
    _CHECKTYPE type;
    const wchar_t* text;    // of the label; its button's caption below
    const wchar_t* button;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class PromptGoesOn : public StartPrompt, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptGoesOn, ShowsItsTextsAndTheButtonClosesWithOne) {
    const PromptCase& c = GetParam();
    Start(c.type);
    EXPECT_EQ(c.text, user().Control(kClass, L"text").text);
    EXPECT_EQ(c.button, user().Control(kClass, L"button").text);
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"button"));
    // For upgrade, repair and uninstall, the button ends the prompt with 1 after saving its
    // rectangle, without opening anything through the shell or writing NetLink.dat.
    EXPECT_EQ(1, run_->Join());

    const CUIHelp* context = CUIHelp::GetInstance();
    EXPECT_EQ(210, context->windowRect.left) << "the progress window opens where the prompt stood";
    EXPECT_EQ(120, context->windowRect.top);
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
    EXPECT_FALSE(fs::exists(root_.Native(std::wstring(kInstallDir) + L"\\NetLink.dat")));
}

const PromptCase kGoOn[] = {
    {"Upgrade", CHECK_UPGRADE, L"云电脑需要升级", L"升级"},
    {"Repair", CHECK_REPAIR, L"Orvane云电脑修复", L"修复"},
    {"Uninstall", CHECK_UNINSTALL, L"Orvane云电脑卸载", L"卸载"},
};

INSTANTIATE_TEST_SUITE_P(Table, PromptGoesOn, ::testing::ValuesIn(kGoOn),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartPrompt, StartButtonStartsTheInstalledClientAndLeaves) {
    PlaceClient();
    Start(CHECK_START);
    EXPECT_EQ(L"已安装最新版", user().Control(kClass, L"text").text);
    EXPECT_EQ(L"立即启动", user().Control(kClass, L"button").text);
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"button"));
    // The start button ends the prompt with 8 after opening exactly one target, which is
    // kInstallDir plus one backslash plus the client name, with no parameters.
    EXPECT_EQ(8, run_->Join());

    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(std::wstring(kInstallDir) + L"\\" + kClientExe, opens[0].target) << "joined with one separator";
    EXPECT_EQ(L"", opens[0].parameters);
    EXPECT_NE(0u, StartedClient()) << "the client did not start";

    const auto* resource = platform::FindModuleResource(L"DATA", 152);
    ASSERT_NE(nullptr, resource);
    const std::string netLink(static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(resource))),
                              platform::SizeofModuleResource(resource));
    // NetLink.dat in the install directory must hold exactly the bytes of DATA resource 152.
    EXPECT_EQ(netLink, testing_support::ReadFileBytes(root_.Native(std::wstring(kInstallDir) + L"\\NetLink.dat")));
    EXPECT_EQ(210, CUIHelp::GetInstance()->windowRect.left);
}

// No client is placed, yet the click still records one shell open, ends with 8 and shows no
// message box.
TEST_F(StartPrompt, AMissingClientStillEndsThePrompt) {
    Start(CHECK_START);
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"button"));
    EXPECT_EQ(8, run_->Join());
    EXPECT_EQ(1u, toolkit::ScriptedUser::ShellOpens().size());
    EXPECT_TRUE(user().MessageBoxes().empty()) << "nothing is reported";
}

TEST_F(StartPrompt, OtherCodesSetNothingAndTheButtonDoesNothing) {
    // For these types both texts stay empty and the button leaves the prompt open; the close
    // button ends it with 8. Each pass waits until the window is gone, because the next Start
    // reuses run_ and the same class name.
    for (_CHECKTYPE type : {CHECK_NET_ERROR, CHECK_INSTALL, CHECK_ENV_ERROR}) {
        SCOPED_TRACE(type);
        Start(type);
        EXPECT_EQ(L"", user().Control(kClass, L"text").text);
        EXPECT_EQ(L"", user().Control(kClass, L"button").text);
        EXPECT_EQ(ClickResult::Clicked, user().Click(kClass, L"button"));
        EXPECT_TRUE(IsOpen());
        ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"closebtn"));
        EXPECT_EQ(8, run_->Join());
        ASSERT_TRUE(user().WaitForWindowGone(kClass));
    }
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
}

TEST_F(StartPrompt, KeysDoNothingAndTheCloseButtonLeavesWithoutAction) {
    PlaceClient();
    Start(CHECK_START);
    // Escape and Enter are accepted but leave the window open.
    EXPECT_TRUE(user().PressEscape(kClass));
    EXPECT_TRUE(user().PressEnter(kClass));
    EXPECT_TRUE(IsOpen());
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"closebtn"));
    EXPECT_EQ(8, run_->Join());
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
    EXPECT_FALSE(fs::exists(root_.Native(std::wstring(kInstallDir) + L"\\ovClient.started")));
    // The rectangle stays at 0, the value left by SetUp's reset, because only the button saves it.
    EXPECT_EQ(0, CUIHelp::GetInstance()->windowRect.left) << "only the button saves the rectangle";
}

}  // namespace
