#include "app/Driver.h"

#include "app/StandalonePackage.h"
#include "app/Startup.h"
#include "app/UIHelp.h"
#include "app/UninstallHandOff.h"
#include "check/CheckWnd.h"
#include "comm/InstallerReportData.h"
#include "install/ProcessWnd.h"
#include "platform/Dialogs.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"
#include "toolkit/Toolkit.h"
#include "ui/InstallWnd.h"
#include "ui/StartUpdateWnd.h"

namespace {

#define DRIVER_LOG(level, ...) WriteLog(level, L"Driver.cpp", __LINE__, L"RunInstaller", __VA_ARGS__)

constexpr int kCodeClosed = 0;  // closed by the system
constexpr int kCodeLeave = 8;   // the user left, or the client was started
// A window that could not be made ends the run as an unreadable description does.
constexpr int kExitNoWindow = 1;

// The toolkit for the length of the run: the backend also shows every message box.
class ToolkitScope {
public:
    explicit ToolkitScope(toolkit::Backend& backend) {
        std::wstring exe;
        GetModulePathW(exe);
        toolkit::Initialize(&backend, ParentPathW(exe) + L"\\skin");
    }
    ~ToolkitScope() { toolkit::Shutdown(); }
    ToolkitScope(const ToolkitScope&) = delete;
    ToolkitScope& operator=(const ToolkitScope&) = delete;
};

enum class Placement { Centre, AtLastWindow };

// Creates the window with the installer's title, style and icon, places it and runs it.
// false when the window could not be made (its description was unreadable and an exit
// handler let the process go on, or the backend failed): the run cannot go on.
bool ShowModal(toolkit::WindowImplBase& window, Placement placement, int* code) {
    if (window.Create(0, kInstallerTitle, kInstallerStyle, kInstallerExStyle) == 0) {
        DRIVER_LOG(LogLevel::Error, L"%ls could not be created", window.WindowClassName().c_str());
        return false;
    }
    window.SetIcon(kInstallerIcon);
    if (placement == Placement::Centre) {
        window.CenterOnScreen();
    } else {
        const WindowRect& at = CUIHelp::GetInstance()->windowRect;
        window.MoveTo(at.left, at.top);
    }
    *code = window.RunModal();
    return true;
}

// The install-info request failed (0) or offered nothing (6): the stand-alone package
// in the browser, if the user wants it.
void OfferStandalonePackage(_CHECKTYPE type) {
    const wchar_t* text = type == CHECK_NET_ERROR ? L"网络请求错误，切换绿色包下载"
                                                  : L"电脑环境检测错误，切换绿色包下载";
    const platform::DialogResult answer = platform::ShowMessageBox(
        text, kStartupCaption, platform::DialogButtons::OkCancel, platform::DialogIcon::None);
    if (answer == platform::DialogResult::Ok) OpenStandalonePackage();
}

enum class Choice { GoOn, Leave, NoWindow };

// The install options window (1) or the prompt (2 to 5).
Choice RunChoiceWindow(_CHECKTYPE type) {
    int code = kCodeClosed;
    bool made = false;
    if (type == CHECK_INSTALL) {
        CInstallWnd window;
        made = ShowModal(window, Placement::AtLastWindow, &code);
    } else {
        CStartUpdateWnd window;
        made = ShowModal(window, Placement::AtLastWindow, &code);
    }
    if (!made) return Choice::NoWindow;
    return code == kCodeClosed || code == kCodeLeave ? Choice::Leave : Choice::GoOn;
}

void HandOffToUninstaller() {
    const HandOffResult result = RunUninstallHandOff();
    // The windowed installer does not check the uninstaller's start; the log has it.
    if (result == HandOffResult::Started || result == HandOffResult::UninstallerNotStarted) return;
    platform::ShowMessageBox(HandOffErrorText(result), HandOffErrorCaption(result), platform::DialogButtons::Ok,
                             platform::DialogIcon::Error);
}

int RunProgressWindow() {
    int code = 0;  // not looked at
    const bool made = ShowModal(*CProcessWnd::GetInstance(), Placement::AtLastWindow, &code);
    CProcessWnd::ReleaseInstance();
    return made ? 0 : kExitNoWindow;
}

bool IsKnownType(_CHECKTYPE type) { return type >= CHECK_NET_ERROR && type <= CHECK_ENV_ERROR; }

}  // namespace

int RunInstaller(const std::string& commandLine, toolkit::Backend& backend) {
    // Before the single-instance check, so that its refusal is shown like every other box.
    ToolkitScope toolkitScope(backend);
    StartupSession session;
    const StartupResult started = session.Start();
    if (started != StartupResult::Ready) return StartupSession::ExitCodeOf(started);

    CInstallerReportData::GetInstance();
    CUIHelp* context = CUIHelp::GetInstance();

    CCheckWnd check;
    check.commandLine = commandLine;
    int checkCode = 0;  // not looked at
    if (!ShowModal(check, Placement::Centre, &checkCode)) return kExitNoWindow;
    // Without a stored result the window went away otherwise: nothing to go on with.
    if (!check.checkDone.load()) return 0;
    const _CHECKTYPE type = context->installType;
    DRIVER_LOG(LogLevel::Info, L"install type %d", static_cast<int>(type));
    if (!IsKnownType(type)) return 0;

    if (type == CHECK_NET_ERROR || type == CHECK_ENV_ERROR) {
        OfferStandalonePackage(type);
        return 0;
    }
    const Choice choice = RunChoiceWindow(type);
    if (choice != Choice::GoOn) return choice == Choice::NoWindow ? kExitNoWindow : 0;
    if (type == CHECK_UNINSTALL) {
        HandOffToUninstaller();
        return 0;
    }
    return RunProgressWindow();
}
