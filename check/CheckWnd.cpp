#include "check/CheckWnd.h"

#include <chrono>
#include <exception>

#include "check/InstallProbe.h"

CCheckWnd::CCheckWnd() : CCheckWnd(ProbeInstallType) {}

CCheckWnd::CCheckWnd(Probe probe) : probe_(std::move(probe)) {}

CCheckWnd::~CCheckWnd() { JoinThreads(); }

void CCheckWnd::JoinThreads() {
    if (checkWaiter.joinable()) checkWaiter.join();
    for (std::thread& t : checkThreads) {
        if (t.joinable()) t.join();
    }
}

void CCheckWnd::OnControlsReady() {
    std::promise<_CHECKTYPE> promise;
    std::future<_CHECKTYPE> future = promise.get_future();
    // Decided before the check thread may lower-case the command line in place.
    const bool withCommandLine = !commandLine.empty();
    checkThreads.emplace_back(&CCheckWnd::CheckRegedit, this, std::move(promise));
    checkThreads.emplace_back(&CCheckWnd::MinimumDisplayWait, withCommandLine);
    checkWaiter = std::thread(&CCheckWnd::CheckWaiter, this, std::move(future));
}

void CCheckWnd::CheckRegedit(std::promise<_CHECKTYPE> promise) {
    _CHECKTYPE code = CHECK_NET_ERROR;
    try {
        if (probe_) code = probe_(commandLine);
    } catch (...) {
        code = CHECK_NET_ERROR;  // the window must never wait for a code that does not come
    }
    promise.set_value(code);
}

void CCheckWnd::MinimumDisplayWait(bool withCommandLine) {
    const int ms = withCommandLine ? kMinimumDisplayWithCommandLineMs : kMinimumDisplayMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CCheckWnd::CheckWaiter(std::future<_CHECKTYPE> future) {
    for (std::thread& t : checkThreads) t.join();
    CUIHelp* context = CUIHelp::GetInstance();
    const toolkit::UiRect rect = GetWindowRect();
    context->windowRect = WindowRect{rect.left, rect.top, rect.right, rect.bottom};
    _CHECKTYPE code = CHECK_NET_ERROR;
    try {
        code = future.get();
    } catch (const std::exception&) {
        code = CHECK_NET_ERROR;
    }
    context->installType = code;
    checkDone.store(true);
    Close(1);
}

intptr_t CCheckWnd::OnCloseRequest(uintptr_t, intptr_t, bool& handled) {
    // Refused only while a check runs: a window left empty by a missing skin never starts
    // one, and must still close when the system asks.
    handled = checkWaiter.joinable() && !checkDone.load();
    return 0;
}

void CCheckWnd::OnWindowDestroyed() {
    if (checkWaiter.joinable()) checkWaiter.join();
}
