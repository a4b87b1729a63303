/*
 * Holds the single completion window behind an atomic pointer guarded by a mutex, and maps its
 * buttons to a close code or an exit of the whole process.
 */
#include "ui/CompleteWnd.h"

#include <mutex>

#include "platform/ProcessExit.h"

namespace {

std::mutex g_instanceLock;
std::atomic<CompleteWnd*> g_instance{nullptr};

}  // namespace

// The lock-free load serves every call after the first; the second check under the lock keeps two
// threads that both saw null from making two objects.
CompleteWnd* CompleteWnd::GetInstance() {
    if (CompleteWnd* w = g_instance.load()) return w;
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_instance.load() == nullptr) g_instance.store(new CompleteWnd());
    return g_instance.load();
}

void CompleteWnd::ReleaseInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // exchange clears the pointer before the delete, so a later GetInstance makes a fresh object
    // instead of returning a deleted one.
    delete g_instance.exchange(nullptr);
}

void CompleteWnd::OnControlsReady() {
    if (toolkit::CControlUI* note = ControlByName(L"note")) note->SetText(L"安装完成");
}

void CompleteWnd::OnNotification(toolkit::Notification& n) {
    if (n.type != L"click" || n.sender == nullptr) return;
    const std::wstring& name = n.sender->GetName();
    if (name == L"start") {
        Close(8);
    } else if (name == L"closebtn") {
        platform::ExitProcess(0);
        // Only an exit handler comes back here.
        exitRequested_.store(true);
        Close(8);
    }
}
