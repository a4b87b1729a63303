/*
 * Drives the progress window, a single object whose worker thread runs the installation job once
 * the controls are ready, while the window thread applies the job's updates through posted tasks.
 * Download progress arrives as posted total/current pairs, and extraction progress is sent as
 * WM_EXTRACT_PROGRESS and turned into a task with a total of 100. On success the job hides this
 * window, runs the completion window modally on its own thread, then closes with 8 or starts the
 * client and closes with 1. On failure it posts an error box and Close(-1).
 */
#include "install/ProcessWnd.h"

#include <future>
#include <mutex>
#include <utility>

#include "install/ClientStart.h"
#include "install/Messages.h"
#include "platform/DebugOutput.h"
#include "platform/Dialogs.h"
#include "support/Log.h"
#include "support/TextUtil.h"
#include "ui/CompleteWnd.h"

std::atomic<int32_t> CProcessWnd::lastPercent{0};

namespace {

constexpr wchar_t kWindowTitle[] = L"Orvane云电脑安装程序";
constexpr uint32_t kWindowStyle = 0x10CE0000;
constexpr uint32_t kWindowExStyle = 0x100;
constexpr int kIconResource = 101;

std::mutex g_instanceLock;
std::atomic<CProcessWnd*> g_instance{nullptr};
CProcessWnd::JobBody g_testJob;

#define WND_LOG(level, function, ...) WriteLog(level, L"ProcessWnd.cpp", __LINE__, function, __VA_ARGS__)

// current * 100 / total in 64-bit range, truncated, held within the bar's 0 to 100.
int32_t ProgressPercent(uint64_t total, uint64_t current) {
    // For example, total 0 and current 3 give 300, which is held at 100; total 200 and current 50
    // give 25.
    const double divisor = total == 0 ? 1.0 : static_cast<double>(total);
    const float pct = static_cast<float>(static_cast<double>(current) * 100.0 / divisor);
    // The negated test also sends NaN to 0.
    if (!(pct > 0.0f)) return 0;
    if (pct >= 100.0f) return 100;
    return static_cast<int32_t>(pct);
}

}  // namespace

CProcessWnd* CProcessWnd::GetInstance() {
    // This is the fast path without the lock; the lock and the second check keep two first callers
    // from making two objects.
    if (CProcessWnd* w = g_instance.load()) return w;
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_instance.load() == nullptr) g_instance.store(new CProcessWnd());
    return g_instance.load();
}

void CProcessWnd::ReleaseInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    delete g_instance.exchange(nullptr);
}

void CProcessWnd::SetJobForTesting(JobBody body) { g_testJob = std::move(body); }

CProcessWnd::~CProcessWnd() {
    // Released while still a window (its loop never ran to the end): destroy it here, so
    // that the job's sends are answered and the job can be joined.
    if (IsWindow() && std::this_thread::get_id() == GetThreadId()) {
        HandleMessage(toolkit::kMsgClose, static_cast<uintptr_t>(-1), 0);
    }
    if (jobThread.joinable()) jobThread.join();
}

void CProcessWnd::OnControlsReady() {
    if (jobThread.joinable()) return;  // one job per window
    // g_testJob is copied when the job starts, so a later SetJobForTesting does not reach a
    // running job.
    jobThread = std::thread([this, body = g_testJob] {
        if (body) body(*this);
        else InstallJob();
    });
}

void CProcessWnd::OnWindowDestroyed() {
    // The join is skipped when the destroy runs on the job thread itself, since a thread cannot
    // join itself.
    if (jobThread.joinable() && jobThread.get_id() != std::this_thread::get_id()) jobThread.join();
}

intptr_t CProcessWnd::OnUnhandledMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    if (msg != WM_EXTRACT_PROGRESS) return WindowImplBase::OnUnhandledMessage(msg, wParam, lParam, handled);
    // wParam carries the percentage, so it is passed as current against a total of 100.
    PostSetProcessValue(100, wParam);
    return 0;
}

bool CProcessWnd::PostSetProcessValue(uint64_t total, uint64_t current) {
    return PostTask("SetProcessValue", [total, current](toolkit::WindowImplBase& w) {
        return static_cast<CProcessWnd&>(w).SetProcessValue(total, current);
    });
}

bool CProcessWnd::PostErrorClose(const std::wstring& text) {
    return PostTask("ErrorClose", [text](toolkit::WindowImplBase& w) {
        return static_cast<CProcessWnd&>(w).ErrorClose(text);
    });
}

bool CProcessWnd::SetProcessValue(uint64_t total, uint64_t current) {
    const int32_t pct = ProgressPercent(total, current);
    // lastPercent is static, so the download and the later extraction share it: an extraction that
    // starts at the download's last value shows no change until it moves.
    if (pct == lastPercent.load()) return true;
    lastPercent.store(pct);
    if (auto* bar = FindControl<toolkit::CProgressUI>(L"process")) {
        // The bar is set only to a value within its own range; the percent field and the label
        // below are updated regardless.
        if (pct != bar->GetValue() && pct >= bar->GetMinValue() && pct <= bar->GetMaxValue()) {
            bar->SetValue(pct);
        }
    }
    percent.store(pct);
    if (toolkit::CControlUI* num = ControlByName(L"num")) num->SetText(std::to_wstring(pct) + L"%");
    return true;
}

bool CProcessWnd::ErrorClose(const std::wstring& text) {
    platform::WriteDebugOutput(L"error close:" + text);
    WND_LOG(LogLevel::Debug, L"CProcessWnd::ErrorClose", L"error close:%ls", text.c_str());
    ShowMessageBox(text, L"错误", platform::DialogButtons::Ok, platform::DialogIcon::Error);
    Close(-1);
    return true;
}

void CProcessWnd::SetNote(const std::wstring& text) {
    PostTask("SetNote", [text](toolkit::WindowImplBase& w) {
        if (toolkit::CControlUI* note = w.ControlByName(L"note")) note->SetText(text);
        return true;
    });
}

void CProcessWnd::DownloadProgress(uint64_t total, uint64_t current) { ::DownloadProgress(total, current); }

// SendMessage holds the job until the window thread has handled the message, and that handling
// only posts the task, so the display follows later.
void CProcessWnd::ExtractProgress(unsigned percent) { SendMessage(WM_EXTRACT_PROGRESS, percent, 0); }

void CProcessWnd::InstallJob() {
    const JobResult result = RunInstallJob(*this);
    if (result != JobResult::Done) {
        // The text is shown on the window thread; the job thread ends right after posting.
        PostErrorClose(JobErrorText(result));
        return;
    }
    HideForCompletion();
    if (RunCompletionWindow()) {
        // In-process runs only (a real exit never comes back): end quietly, no client.
        Close(8);
        return;
    }
    StartClientAndClose();
}

void CProcessWnd::HideForCompletion() {
    std::promise<void> hidden;
    std::future<void> done = hidden.get_future();
    const bool posted = PostTask("HideWindow", [p = std::move(hidden)](toolkit::WindowImplBase& w) mutable {
        w.ShowWindow(toolkit::ShowCommand::Hide);
        p.set_value();
        return true;
    });
    // A task dropped with the window frees its promise, which ends the wait as well.
    if (posted) done.wait();
}

bool CProcessWnd::RunCompletionWindow() {
    CompleteWnd* complete = CompleteWnd::GetInstance();
    bool exitRequested = false;
    // A nonzero result from Create means the window exists; otherwise no modal loop runs and the
    // result stays false.
    if (complete->Create(0, kWindowTitle, kWindowStyle, kWindowExStyle) != 0) {
        complete->SetIcon(kIconResource);
        complete->CenterOnScreen();
        complete->RunModal();
        exitRequested = complete->ExitRequested();
    }
    // The instance is released whether or not Create succeeded.
    CompleteWnd::ReleaseInstance();
    return exitRequested;
}

void CProcessWnd::StartClientAndClose() {
    StartInstalledClient();
    Close(1);
}

// One call per received chunk: too many for the log, so no trace line is written.
int DownloadProgress(uint64_t total, uint64_t current) {
    platform::WriteDebugOutput(FormatW(L"-----DOWN: %lld of %lld \r\n", static_cast<long long>(current),
                                       static_cast<long long>(total)));
    // This goes through GetInstance, so any caller reaches the one window object, which is created
    // if none exists yet.
    CProcessWnd::GetInstance()->PostSetProcessValue(total, current);
    return 0;
}
