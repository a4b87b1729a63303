#pragma once
// The environment-check window: shows an animation while the probe runs on a thread of
// its own, stays up for a minimum time, refuses to be closed until the result is stored
// in the context, then closes itself with code 1.
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/UIHelp.h"
#include "toolkit/WindowImplBase.h"

class CCheckWnd : public toolkit::WindowImplBase {
public:
    // What the check thread runs; tests hand in one of their own.
    using Probe = std::function<_CHECKTYPE(std::string& commandLine)>;

    CCheckWnd();
    explicit CCheckWnd(Probe probe);
    ~CCheckWnd() override;

    std::wstring WindowClassName() const override { return L"CheckWndUI"; }
    void OnWindowDestroyed() override;
    void OnControlsReady() override;
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return L"CheckWnd.xml"; }
    bool OnEnterOrEscape(uint32_t) override { return false; }
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }
    intptr_t OnCloseRequest(uintptr_t wParam, intptr_t lParam, bool& handled) override;

    // Check thread: the probe; the promise always gets a code.
    void CheckRegedit(std::promise<_CHECKTYPE> promise);
    // Minimum-display thread.
    static void MinimumDisplayWait(bool withCommandLine);
    // Waiter: joins the two threads above, stores the result and closes the window.
    void CheckWaiter(std::future<_CHECKTYPE> future);

    static constexpr int kMinimumDisplayMs = 3000;
    static constexpr int kMinimumDisplayWithCommandLineMs = 1000;

    std::string commandLine;  // set by the driver before Create
    std::atomic<bool> checkDone{false};

private:
    void JoinThreads();

    Probe probe_;
    std::thread checkWaiter;
    std::vector<std::thread> checkThreads;  // the check thread, then the minimum-display one
};
