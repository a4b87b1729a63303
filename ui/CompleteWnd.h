#pragma once
// The completion window: "安装完成" and the button "立即体验". The installation job shows it
// modally on its own thread; whatever closes it, the job then starts the client, except
// "closebtn", which ends the whole installer at once with exit code 0.
#include <atomic>

#include "toolkit/WindowImplBase.h"

class CompleteWnd : public toolkit::WindowImplBase {
public:
    // One object at a time, made on first use under a lock of its own.
    static CompleteWnd* GetInstance();
    // Deletes the object (if any); after its modal loop has ended.
    static void ReleaseInstance();

    std::wstring WindowClassName() const override { return L"CompleteWndUI"; }
    ~CompleteWnd() override = default;
    void OnControlsReady() override;
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return L"CompleteWnd.xml"; }
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }
    // "start" -> Close(8); "closebtn" -> the process ends with 0. Escape keeps the base
    // (Close(1)).
    void OnNotification(toolkit::Notification& n) override;

    // "closebtn" asked the process to end and an exit handler let it go on (in-process
    // runs): the loop ended quietly and nothing more may happen on behalf of the user.
    bool ExitRequested() const { return exitRequested_.load(); }

private:
    CompleteWnd() = default;

    std::atomic<bool> exitRequested_{false};
};
