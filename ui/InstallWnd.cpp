/*
 * Runs the install options window. OnControlsReady wires each handler and starts a worker that
 * computes the default path off the window's thread. The expand and reduce handlers resize the
 * window and move the agreement controls between two layouts. The install handler validates the
 * text, then stores the directory and closes with 1. The worker is joined both in
 * OnWindowDestroyed and in the destructor, so no thread is left running when the object goes.
 */
#include "ui/InstallWnd.h"

#include <exception>

#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "orvane/BuildConfig.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "support/TextUtil.h"
#include "toolkit/Controls.h"
#include "ui/InstallPath.h"
#include "ui/SaveWindowRect.h"

namespace {

using toolkit::MakeDelegate;
using toolkit::Notification;
using toolkit::UiRect;

// White. The skin's colours carry an alpha byte; an opaque one keeps the text visible.
constexpr toolkit::UiColor kWhiteText = 0xFFFFFFFF;

// The width stays the same. 422 is the height with the directory controls hidden and 500 with them
// shown, and the option and protocol rectangles move down 78 pixels between the layouts, the same
// as the height change.
constexpr int kWidth = 600;
constexpr int kCollapsedHeight = 422;
constexpr int kExpandedHeight = 500;
constexpr UiRect kOptionCollapsed{26, 393, 42, 409};
constexpr UiRect kProtocolCollapsed{48, 390, 148, 410};
constexpr UiRect kOptionExpanded{26, 471, 42, 487};
constexpr UiRect kProtocolExpanded{48, 468, 148, 488};

void SetWhiteText(toolkit::CControlUI* control) {
    control->SetTextColor(kWhiteText);
    control->Invalidate();
}

}  // namespace

CInstallWnd::~CInstallWnd() {
    if (worker.joinable()) worker.join();
}

void CInstallWnd::OnControlsReady() {
    if (auto* install = ControlByName(L"install")) {
        // Added in this order, so the path check runs before the rectangle is saved.
        install->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnInstallClick);
        install->notifyHandlers += MakeDelegate(this, &CInstallWnd::SaveWindowRect);
    }
    if (auto* expand = ControlByName(L"expand")) {
        expand->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnExpandClick);
        expand->SetVisible(true);
        SetWhiteText(expand);
    }
    if (auto* reduce = ControlByName(L"reduce")) {
        reduce->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnReduceClick);
        reduce->SetVisible(false);
    }
    if (auto* browse = ControlByName(L"path_btn")) {
        browse->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnBrowseClick);
        browse->SetVisible(false);
    }
    if (auto* edit = ControlByName(L"path_edit")) {
        edit->SetVisible(false);
        SetWhiteText(edit);
    }
    if (auto* protocol = ControlByName(L"protocol")) {
        protocol->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnProtocolClick);
    }
    if (auto* option = ControlByName(L"option")) {
        option->notifyHandlers += MakeDelegate(this, &CInstallWnd::OnOptionChanged);
    }
    // The thread starts only once the controls exist, because the task it posts looks up
    // "path_edit".
    worker = std::thread(&CInstallWnd::FillDefaultPath, this);
}

void CInstallWnd::OnWindowDestroyed() {
    if (worker.joinable()) worker.join();
}

void CInstallWnd::FillDefaultPath() {
    try {
        std::wstring installer;
        std::wstring temp;
        std::wstring proposal = ProposeInstallPath(&installer, &temp);
        // The controls belong to the window's thread; a window already closing drops it.
        PostTask("FillDefaultPath", [proposal = std::move(proposal), installer = std::move(installer),
                                     temp = std::move(temp)](toolkit::WindowImplBase& w) {
            // The cast holds because only this window's own FillDefaultPath posts this task.
            auto& self = static_cast<CInstallWnd&>(w);
            self.tempDir = temp;
            self.installerPath = installer;
            self.OfferDefaultPath(proposal);
            return true;
        });
    } catch (const std::exception&) {
        // No proposal: the field stays as it is and the user browses.
    }
}

void CInstallWnd::OfferDefaultPath(const std::wstring& proposal) {
    auto* edit = ControlByName(L"path_edit");
    // Text the user typed or browsed to before the worker finished is kept.
    if (edit && edit->GetText().empty()) edit->SetText(proposal);
}

bool CInstallWnd::OnInstallClick(Notification& n) {
    if (n.type != L"click") return true;
    auto* edit = ControlByName(L"path_edit");
    if (!edit) return false;
    const std::wstring text = edit->GetText();
    PathCheck check = CheckInstallPath(text);
    // The space check runs only after the text itself passes, using the package size from the
    // install info; any failure shows its message and leaves the window open.
    if (check == PathCheck::Ok) check = CheckInstallSpace(text, HttpInstallInfo::Instance()->package.size);
    if (check != PathCheck::Ok) {
        platform::ShowMessageBox(PathCheckMessage(check), L"错误提示", platform::DialogButtons::Ok,
                                 platform::DialogIcon::Error);
        return true;
    }
    // Joining a backslash gives the confirmed directory stored in the shared context; Close(1)
    // then ends the window with code 1.
    CUIHelp::GetInstance()->installDir = JoinPathW(text, L"\\");
    Close(1);
    return true;
}

bool CInstallWnd::SaveWindowRect(Notification& n) { return ::SaveWindowRect(*this, n); }

bool CInstallWnd::OnExpandClick(Notification& n) {
    if (n.type != L"click") return true;
    const UiRect r = GetWindowRect();
    MoveWindow(r.left, r.top, kWidth, kExpandedHeight);
    if (auto* expand = ControlByName(L"expand")) expand->SetVisible(false);
    if (auto* reduce = ControlByName(L"reduce")) {
        reduce->SetVisible(true);
        SetWhiteText(reduce);
    }
    if (auto* browse = ControlByName(L"path_btn")) browse->SetVisible(true);
    if (auto* edit = ControlByName(L"path_edit")) edit->SetVisible(true);
    if (auto* option = ControlByName(L"option")) option->SetPos(kOptionExpanded);
    if (auto* protocol = ControlByName(L"protocol")) {
        protocol->SetPos(kProtocolExpanded);
        SetWhiteText(protocol);
    }
    return true;
}

bool CInstallWnd::OnReduceClick(Notification& n) {
    if (n.type != L"click") return true;
    const UiRect r = GetWindowRect();
    MoveWindow(r.left, r.top, kWidth, kCollapsedHeight);
    if (auto* expand = ControlByName(L"expand")) expand->SetVisible(true);
    // Collapsing hides the reduce button and the directory controls, but the field keeps its text,
    // so install still uses a path typed there.
    for (const wchar_t* name : {L"reduce", L"path_btn", L"path_edit"}) {
        if (auto* control = ControlByName(name)) control->SetVisible(false);
    }
    if (auto* option = ControlByName(L"option")) option->SetPos(kOptionCollapsed);
    if (auto* protocol = ControlByName(L"protocol")) protocol->SetPos(kProtocolCollapsed);
    return true;
}

bool CInstallWnd::OnBrowseClick(Notification& n) {
    if (n.type != L"click") return true;
    std::wstring chosen;
    // A cancelled dialog or an empty choice leaves the field unchanged.
    if (!BrowseForFolder(L"选择云电脑安装目录", &chosen) || chosen.empty()) return true;
    // installerPath arrives with the worker's proposal; until then it is empty and the default
    // folder is used.
    if (auto* edit = ControlByName(L"path_edit")) edit->SetText(BrowsedInstallPath(chosen, installerPath));
    return true;
}

std::wstring CInstallWnd::AgreementAddress() {
    // ORVANE_INSTALL_HOST is narrow text from the build configuration and is widened before it is
    // joined.
    return L"https://" + NarrowToWide(ORVANE_INSTALL_HOST) + L"/pc/getAgreement?code=pcinstall";
}

bool CInstallWnd::OnProtocolClick(Notification& n) {
    if (n.type != L"click") return true;
    platform::ShellOpen(AgreementAddress(), L"", L"", platform::ShowState::Normal);
    return true;
}

bool CInstallWnd::OnOptionChanged(Notification& n) {
    if (n.type != L"selectchanged") return true;
    auto* option = FindControl<toolkit::COptionUI>(L"option");
    auto* install = ControlByName(L"install");
    // The install button follows the agreement box: clearing the box disables it, selecting it
    // enables it.
    if (option && install) install->SetEnabled(option->IsSelected());
    return true;
}
