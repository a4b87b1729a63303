// The install options window over the headless toolkit, driven by a scripted user.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/UIHelp.h"
#include "orvane/BuildConfig.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "support/ModalWindow.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"
#include "support/TextUtil.h"
#include "toolkit/headless/HeadlessSession.h"
#include "ui/InstallWnd.h"

namespace {

using namespace std::chrono_literals;
using platform::DialogResult;
using toolkit::ClickResult;
using toolkit::UiRect;
using InstallRun = testing_support::ModalWindow<CInstallWnd>;

// Window class name under which the headless backend and the scripted user find the install
// window; every control lookup below goes through it.
const wchar_t kClass[] = L"InstallWndUI";
// The install directory the shared CUIHelp context holds until an install is confirmed; refused
// checks and the close button must leave it exactly like this.
const wchar_t kDefaultDir[] = L"C:\\Program Files\\ZeruvoRedur";

// Fixture that opens a CInstallWnd in a modal run over the headless session and drives it through
// the scripted user.
class InstallWindow : public ::testing::Test {
protected:
    // CUIHelp is a singleton whose installDir and windowRect outlive a test, so it is reset first;
    // the drives/d directory under the test root backs the D: paths that the accepted cases use,
    // while Q: has none.
    void SetUp() override {
        CUIHelp::ResetForTesting();
        std::filesystem::create_directories(root_.path() + "/drives/d");
    }

    // Each test calls this itself, after any dat.ini is written, so the worker reads that file.
    // The move to 100,80 fixes the origin that the geometry checks compare against.
    void Start() {
        run_ = std::make_unique<InstallRun>(std::make_unique<CInstallWnd>());
        ASSERT_NE(0u, run_->handle());
        ASSERT_TRUE(user().WaitForWindow(kClass));
        ASSERT_TRUE(user().MoveWindow(kClass, 100, 80));
    }
    // Until the worker's proposal reached the window's thread.
    bool WaitForProposal() {
        // Polls until tempDir is non-empty, reading it inside Inspect so that the field is read on
        // the window's own thread, and gives up after the scripted user's timeout.
        return testing_support::WaitUntil(
            [&] {
                bool arrived = false;
                user().Inspect(kClass, [&](toolkit::WindowImplBase& w) {
                    arrived = !static_cast<CInstallWnd&>(w).tempDir.empty();
                });
                return arrived;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(user().Timeout()));
    }
    std::wstring PathText() { return user().Control(kClass, L"path_edit").text; }
    // Screen rectangle as the backend records it; it is used where the stored windowRect must
    // match what the window really was.
    UiRect WindowRectNow() { return session_.backend.FindWindow(kClass)->rect; }
    toolkit::ScriptedUser& user() { return session_.user; }

    // Types the text (expanding the window for it), collapses again when asked, ticks
    // the agreement and clicks "install".
    void Confirm(const std::wstring& text, bool collapse) {
        ASSERT_TRUE(WaitForProposal());
        ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"expand"));
        ASSERT_TRUE(user().Type(kClass, L"path_edit", text));
        if (collapse) {
            ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"reduce"));
        }
        // Ticking the agreement enables "install"; the first test shows that the click is refused
        // without it.
        ASSERT_TRUE(user().Toggle(kClass, L"option"));
        ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"install"));
    }

    // Declared first, so the system root is built before the session and window and torn down
    // after them; run_ is destroyed first, ending the window before the session goes.
    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
    std::unique_ptr<InstallRun> run_;
};

TEST_F(InstallWindow, InstallIsEnabledOnlyWhileTheAgreementIsTicked) {
    Start();
    // The agreement starts unticked, so "install" starts disabled and a click reports Disabled
    // rather than running any check.
    EXPECT_FALSE(user().Control(kClass, L"install").enabled);
    EXPECT_EQ(ClickResult::Disabled, user().Click(kClass, L"install"));
    ASSERT_TRUE(user().Toggle(kClass, L"option"));
    EXPECT_TRUE(user().Control(kClass, L"install").enabled);
    ASSERT_TRUE(user().Toggle(kClass, L"option"));
    EXPECT_FALSE(user().Control(kClass, L"install").enabled);
    EXPECT_EQ(ClickResult::Disabled, user().Click(kClass, L"install"));
    // Neither disabled click reached the path checks, which would have raised a message box.
    EXPECT_TRUE(user().MessageBoxes().empty());
}

// One refused path: the text typed into the expanded field, whether the field is collapsed again
// before "install", and the exact error text expected.
struct RefusedCase {
    const char* name;
    const wchar_t* text;
    bool collapse;
    const wchar_t* message;
};

// gtest prints a parameter through this, so failures show the case name instead of raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class InstallWindowRefuses : public InstallWindow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(InstallWindowRefuses, ShowsItsMessageAndStaysOpen) {
    const RefusedCase& c = GetParam();
    Start();
    // A position unlike Start's 100,80, so the windowRect checks below prove that the rectangle
    // was saved during this failed attempt.
    user().MoveWindow(kClass, 333, 44);
    // The answer is queued before the box appears; the modal message box consumes it and returns,
    // so Confirm does not block.
    user().QueueMessageBoxAnswer(DialogResult::Ok);
    Confirm(c.text, c.collapse);

    const auto boxes = user().MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(c.message, boxes[0].request.text);
    EXPECT_EQ(L"错误提示", boxes[0].request.caption);
    EXPECT_EQ(platform::DialogIcon::Error, boxes[0].request.icon);
    EXPECT_EQ(platform::DialogButtons::Ok, boxes[0].request.buttons);
    EXPECT_EQ(0u, boxes[0].owner) << "the path checks' boxes have no owner";

    auto record = session_.backend.FindWindow(kClass);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->destroyed) << "the window stays for another try";
    // PathText reads the control even while it is hidden, so the collapsed cases check the kept
    // text too.
    EXPECT_EQ(c.text, PathText()) << "the text is left as it was";
    EXPECT_EQ(kDefaultDir, CUIHelp::GetInstance()->installDir);
    EXPECT_EQ(333, CUIHelp::GetInstance()->windowRect.left) << "the rectangle is saved after a failed check too";
    EXPECT_EQ(44, CUIHelp::GetInstance()->windowRect.top);

    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"closebtn"));
    // The close button ends the modal run with 8, the same code as when nothing was tried.
    EXPECT_EQ(8, run_->Join());
}

// Empty text is refused whether the field is visible or not. A bare drive letter with or without a
// separator gets the root-directory message. A path with no drive letter gets the same message as
// a drive letter that does not exist.
const RefusedCase kRefused[] = {
    {"EmptyWhileCollapsed", L"", true, L"路径为空，点击浏览选择安装路径"},
    {"Empty", L"", false, L"路径为空，点击浏览选择安装路径"},
    {"DriveWithoutSeparator", L"D:", false, L"安装路径不正确，请勿安装在磁盘根目录"},
    {"DriveRoot", L"D:\\", false, L"安装路径不正确，请勿安装在磁盘根目录"},
    {"MissingDrive", L"Q:\\x", false, L"安装盘符本机上不存在,点击浏览选择安装路径"},
    {"NoDriveLetter", L"\\Program Files\\zeruvoredur", true, L"安装盘符本机上不存在,点击浏览选择安装路径"},
};

// Names each instance after its case, for example
// Table/InstallWindowRefuses.ShowsItsMessageAndStaysOpen/DriveRoot.
INSTANTIATE_TEST_SUITE_P(Table, InstallWindowRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

struct AcceptedCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* installDir;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class InstallWindowAccepts : public InstallWindow, public ::testing::WithParamInterface<AcceptedCase> {};

// Dragging the band at 300,100 by 25,-30 moves the window, so the stored rectangle is checked at a
// position Start did not set. The rectangle is taken while collapsed, but only its left and top
// are compared, because Confirm expands the window to 500 pixels tall.
TEST_P(InstallWindowAccepts, StoresTheDirectoryWithOneTrailingSeparator) {
    const AcceptedCase& c = GetParam();
    Start();
    ASSERT_TRUE(user().Drag(kClass, 300, 100, 25, -30)) << "the animation band drags";
    const UiRect rect = WindowRectNow();
    Confirm(c.text, false);
    // A confirmed install ends the modal run with 1.
    EXPECT_EQ(1, run_->Join());

    const CUIHelp* context = CUIHelp::GetInstance();
    EXPECT_EQ(c.installDir, context->installDir);
    EXPECT_EQ(rect.left, context->windowRect.left);
    EXPECT_EQ(rect.top, context->windowRect.top);
    EXPECT_EQ(rect.top + 500, context->windowRect.bottom) << "stored as it stood, expanded";
    EXPECT_TRUE(user().MessageBoxes().empty());
}

// One separator is added only when the text does not already end in one, and a trailing forward
// slash counts as a separator. A directory that does not exist yet is accepted as typed.
const AcceptedCase kAccepted[] = {
    {"SeparatorAdded", L"D:\\Games\\zeruvoredur", L"D:\\Games\\zeruvoredur\\"},
    {"SeparatorKept", L"D:\\Games\\zeruvoredur\\", L"D:\\Games\\zeruvoredur\\"},
    {"SlashKept", L"C:\\Apps/", L"C:\\Apps/"},
    {"NotYetExisting", L"C:\\新目录\\子目录", L"C:\\新目录\\子目录\\"},
};

INSTANTIATE_TEST_SUITE_P(Table, InstallWindowAccepts, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// Expanding adds 78 pixels of height without moving the window, and shifts the agreement box and
// label down by 78 in client coordinates, for example option top 393 + 78 = 471.
TEST_F(InstallWindow, ExpandAndReduceMoveTheAgreementAndResizeTheWindow) {
    Start();
    auto expectCollapsed = [&](int left, int top) {
        EXPECT_EQ((UiRect{left, top, left + 600, top + 422}), WindowRectNow());
        EXPECT_TRUE(user().Control(kClass, L"expand").visible);
        EXPECT_FALSE(user().Control(kClass, L"reduce").visible);
        EXPECT_FALSE(user().Control(kClass, L"path_edit").visible);
        EXPECT_FALSE(user().Control(kClass, L"path_btn").visible);
        // Client-area rectangles of the agreement box and its label in the collapsed layout.
        EXPECT_EQ((UiRect{26, 393, 42, 409}), user().Control(kClass, L"option").rect);
        EXPECT_EQ((UiRect{48, 390, 148, 410}), user().Control(kClass, L"protocol").rect);
    };
    expectCollapsed(100, 80);
    EXPECT_EQ(0xFFFFFFFFu, user().Control(kClass, L"expand").textColor) << "white";

    // Two full rounds show that expand and reduce can repeat without the layout drifting.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"expand"));
        EXPECT_EQ((UiRect{100, 80, 700, 580}), WindowRectNow()) << "78 pixels taller, same place";
        EXPECT_FALSE(user().Control(kClass, L"expand").visible);
        EXPECT_TRUE(user().Control(kClass, L"reduce").visible);
        EXPECT_TRUE(user().Control(kClass, L"path_edit").visible);
        EXPECT_TRUE(user().Control(kClass, L"path_btn").visible);
        EXPECT_EQ((UiRect{26, 471, 42, 487}), user().Control(kClass, L"option").rect);
        EXPECT_EQ((UiRect{48, 468, 148, 488}), user().Control(kClass, L"protocol").rect);
        EXPECT_EQ(0xFFFFFFFFu, user().Control(kClass, L"reduce").textColor);
        // Each round toggles the agreement twice, once expanded and once collapsed, so it ends a
        // round as it began.
        EXPECT_EQ(ClickResult::Clicked, user().Click(kClass, L"option")) << "the moved box still takes clicks";
        ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"reduce"));
        expectCollapsed(100, 80);
        EXPECT_EQ(ClickResult::Clicked, user().Click(kClass, L"option"));
    }
    // Once collapsed, the browse button is hidden, and a click on it is reported as Hidden rather
    // than reaching the folder browser.
    EXPECT_EQ(ClickResult::Hidden, user().Click(kClass, L"path_btn"));
}

TEST_F(InstallWindow, KeysDoNothingAndTheCloseButtonLeavesWithEight) {
    Start();
    // The keys are handled (true), yet neither Escape nor Enter closes the window or confirms
    // anything.
    EXPECT_TRUE(user().PressEscape(kClass));
    EXPECT_TRUE(user().PressEnter(kClass));
    auto record = session_.backend.FindWindow(kClass);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->destroyed);
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"closebtn"));
    EXPECT_EQ(8, run_->Join());
    EXPECT_EQ(kDefaultDir, CUIHelp::GetInstance()->installDir);
}

TEST_F(InstallWindow, TheProposalFillsAnEmptyField) {
    // dat.ini is written in the encoding WideToChs produces, and its InstallerPath names the
    // folder that the proposal places under \Program Files.
    testing_support::WriteFileBytes(root_.Native(platform::GetTempDirectory() + L"dat.ini"),
                                    WideToChs(L"[Installer]\r\nInstallerPath=云电脑\r\n"));
    Start();
    ASSERT_TRUE(WaitForProposal());
    const std::wstring text = PathText();
    ASSERT_GT(text.size(), 2u);
    // The first two characters are a drive letter and colon chosen by the worker, so only the rest
    // is compared, and the drive is required to be a fixed one.
    EXPECT_EQ(L"\\Program Files\\云电脑", text.substr(2));
    EXPECT_EQ(platform::DriveType::Fixed, platform::DriveTypeOf(text.substr(0, 2)));
    EXPECT_FALSE(user().Control(kClass, L"path_edit").visible) << "filled while collapsed";
}

TEST_F(InstallWindow, TheProposalNeverReplacesTypedText) {
    Start();
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"expand"));
    // The typing may land before or after the worker's proposal; either way the typed text must
    // survive.
    ASSERT_TRUE(user().Type(kClass, L"path_edit", L"D:\\Mine"));  // perhaps before the proposal
    ASSERT_TRUE(WaitForProposal());
    EXPECT_EQ(L"D:\\Mine", PathText());

    // A proposal arriving after the user's text, and one arriving for a field the user cleared.
    user().Inspect(kClass, [](toolkit::WindowImplBase& w) { static_cast<CInstallWnd&>(w).OfferDefaultPath(L"C:\\Late"); });
    EXPECT_EQ(L"D:\\Mine", PathText());
    ASSERT_TRUE(user().Type(kClass, L"path_edit", L""));
    user().Inspect(kClass, [](toolkit::WindowImplBase& w) { static_cast<CInstallWnd&>(w).OfferDefaultPath(L"C:\\Late"); });
    EXPECT_EQ(L"C:\\Late", PathText());
}

// One browse attempt: the folder the dialog returns, the InstallerPath setting, and the field text
// expected afterwards.
struct BrowseCase {
    const char* name;
    std::optional<std::wstring> chosen;  // empty: cancelled
    const wchar_t* installerPath;        // dat.ini's setting
    const wchar_t* expected;             // nullptr: the field keeps its text
};

void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class InstallWindowBrowse : public InstallWindow, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(InstallWindowBrowse, ProposesAFolderInsideTheChosenOne) {
    const BrowseCase& c = GetParam();
    testing_support::WriteFileBytes(root_.Native(platform::GetTempDirectory() + L"dat.ini"),
                                    WideToChs(std::wstring(L"[Installer]\r\nInstallerPath=") + c.installerPath + L"\r\n"));
    Start();
    ASSERT_TRUE(WaitForProposal());
    const std::wstring before = PathText();
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"expand"));
    // Queued before the click so the modal folder browser returns this answer, and nullopt stands
    // for cancel.
    user().QueueFolderAnswer(c.chosen);
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"path_btn"));

    EXPECT_EQ(c.expected ? std::wstring(c.expected) : before, PathText());
    const auto browsers = user().FolderBrowsers();
    ASSERT_EQ(1u, browsers.size());
    EXPECT_EQ(L"选择云电脑安装目录", browsers[0].title);
    EXPECT_EQ(run_->handle(), browsers[0].owner) << "the browser is modal to the window";
}

const BrowseCase kBrowse[] = {
    {"DriveRoot", L"E:\\", L"", L"E:\\zeruvoredur"},
    {"Folder", L"E:\\Apps", L"", L"E:\\Apps\\zeruvoredur"},
    {"FolderWithSetting", L"E:\\Apps", L"云电脑", L"E:\\Apps\\云电脑"},
    {"Cancelled", std::nullopt, L"", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, InstallWindowBrowse, ::testing::ValuesIn(kBrowse),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallWindow, TheAgreementLinkOpensThePageOnTheServiceHost) {
    Start();
    // Clicking the agreement label asks the shell to open the agreement page on
    // ORVANE_INSTALL_HOST with show value 1 and no parameters; the window stays open.
    ASSERT_EQ(ClickResult::Clicked, user().Click(kClass, L"protocol"));
    // ShellOpens is static, so it records every open the scripted user has seen.
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(L"https://" + NarrowToWide(ORVANE_INSTALL_HOST) + L"/pc/getAgreement?code=pcinstall", opens[0].target);
    EXPECT_EQ(L"", opens[0].parameters);
    EXPECT_EQ(1, opens[0].show);
    auto record = session_.backend.FindWindow(kClass);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->destroyed);
}

}  // namespace
