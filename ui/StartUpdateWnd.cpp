/*
 * Fills the prompt for an existing installation from the context's install type and acts on its
 * one button. Upgrade, repair and uninstall close with 1; start calls CopyNetLinkToInstallDir and
 * StartInstalledClient, then closes with 8.
 */
#include "ui/StartUpdateWnd.h"

#include "app/UIHelp.h"
#include "install/ClientStart.h"
#include "install/Registration.h"
#include "ui/SaveWindowRect.h"

namespace {

struct PromptTexts {
    const wchar_t* text;
    const wchar_t* button;
};

// nullptr texts: a code the prompt is not for sets nothing.
PromptTexts TextsFor(_CHECKTYPE type) {
    switch (type) {
        case CHECK_UPGRADE: return {L"云电脑需要升级", L"升级"};
        case CHECK_START: return {L"已安装最新版", L"立即启动"};
        case CHECK_REPAIR: return {L"Orvane云电脑修复", L"修复"};
        case CHECK_UNINSTALL: return {L"Orvane云电脑卸载", L"卸载"};
        default: return {nullptr, nullptr};
    }
}

}  // namespace

void CStartUpdateWnd::OnControlsReady() {
    toolkit::CControlUI* button = ControlByName(L"button");
    if (button) {
        button->notifyHandlers += toolkit::MakeDelegate(this, &CStartUpdateWnd::OnButtonClick);
        button->notifyHandlers += toolkit::MakeDelegate(this, &CStartUpdateWnd::SaveWindowRect);
    }
    const PromptTexts texts = TextsFor(CUIHelp::GetInstance()->installType);
    // An unknown type leaves the skin's own text on both controls, while the click handlers are
    // already attached and OnButtonClick does nothing for it.
    if (!texts.text) return;
    if (auto* label = ControlByName(L"text")) label->SetText(texts.text);
    if (button) button->SetText(texts.button);
}

bool CStartUpdateWnd::OnButtonClick(toolkit::Notification& n) {
    if (n.type != L"click") return true;
    // The type is read again at click time rather than kept from OnControlsReady; for a type
    // outside the four cases the click does nothing and the prompt stays open.
    switch (CUIHelp::GetInstance()->installType) {
        case CHECK_UPGRADE:
        case CHECK_REPAIR:
        case CHECK_UNINSTALL:
            Close(1);
            break;
        case CHECK_START:
            // Neither result stops the prompt: the installer ends either way.
            CopyNetLinkToInstallDir();
            StartInstalledClient();
            Close(8);
            break;
        default:
            break;
    }
    return true;
}

bool CStartUpdateWnd::SaveWindowRect(toolkit::Notification& n) { return ::SaveWindowRect(*this, n); }
