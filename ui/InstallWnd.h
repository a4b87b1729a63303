#pragma once
// The install options window of a fresh installation: the agreement box enables "快速安装",
// "自定义安装" expands the window to the install directory and its browse button. A worker
// proposes the default directory; the window's thread puts it in place.
#include <string>
#include <thread>

#include "toolkit/WindowImplBase.h"

class CInstallWnd : public toolkit::WindowImplBase {
public:
    CInstallWnd() = default;
    ~CInstallWnd() override;

    std::wstring WindowClassName() const override { return L"InstallWndUI"; }
    void OnWindowDestroyed() override;
    void OnControlsReady() override;
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return L"InstallWnd.xml"; }
    bool OnEnterOrEscape(uint32_t) override { return false; }
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }

    // Worker: works out the proposal and posts it to the window's thread.
    void FillDefaultPath();
    // Window's thread: the proposal goes into "path_edit" unless the field holds text.
    void OfferDefaultPath(const std::wstring& proposal);

    bool OnInstallClick(toolkit::Notification& n);
    bool SaveWindowRect(toolkit::Notification& n);
    bool OnExpandClick(toolkit::Notification& n);
    bool OnReduceClick(toolkit::Notification& n);
    bool OnBrowseClick(toolkit::Notification& n);
    bool OnProtocolClick(toolkit::Notification& n);
    bool OnOptionChanged(toolkit::Notification& n);

    // The agreement page on the install service's host.
    static std::wstring AgreementAddress();

    // Written on the window's thread when the worker's proposal arrives.
    std::wstring tempDir;
    std::wstring installerPath;

private:
    std::thread worker;
};
