#pragma once
// The prompt for an existing installation: one line of text and one button whose caption
// and action follow the install-type code (upgrade, start, repair, uninstall).
#include <string>

#include "toolkit/WindowImplBase.h"

class CStartUpdateWnd : public toolkit::WindowImplBase {
public:
    std::wstring WindowClassName() const override { return L"StartUpdateWndUI"; }
    void OnControlsReady() override;
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return L"StartUpdateWnd.xml"; }
    bool OnEnterOrEscape(uint32_t) override { return false; }
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }

    bool OnButtonClick(toolkit::Notification& n);
    bool SaveWindowRect(toolkit::Notification& n);
};
