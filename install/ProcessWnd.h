#pragma once
// The progress window: a percentage label, a progress bar and a note line while the
// installation job runs on a worker thread of the window. The job never touches the
// controls: it posts tasks that the window runs on its own thread, and updates that
// arrive once the window is closing or gone are dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "install/InstallJob.h"
#include "toolkit/WindowImplBase.h"

class CProcessWnd : public toolkit::WindowImplBase, public JobUi {
public:
    // The one window object, made on first use under a lock of its own.
    static CProcessWnd* GetInstance();
    // Deletes the object (if any) after its modal loop has ended.
    static void ReleaseInstance();

    // ---- The window base's operations, in the base's order.
    std::wstring WindowClassName() const override { return L"ProcessWndUI"; }
    void OnWindowDestroyed() override;  // joins the job
    ~CProcessWnd() override;
    void OnControlsReady() override;  // starts the job
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return L"ProcessWnd.xml"; }
    bool OnEnterOrEscape(uint32_t) override { return false; }  // neither key closes it
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }
    // WM_EXTRACT_PROGRESS becomes a progress task (total 100); left unmarked.
    intptr_t OnUnhandledMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    // ---- Any thread: post a task; false when the window is closing or gone.
    bool PostSetProcessValue(uint64_t total, uint64_t current);
    bool PostErrorClose(const std::wstring& text);

    // ---- The tasks, on the window's thread.
    // Shows current * 100 / total (total 0 counts as 1), held within 0 to 100; a
    // percentage equal to the last shown one changes nothing.
    bool SetProcessValue(uint64_t total, uint64_t current);
    // The text in a box captioned "错误" with the error icon, then Close(-1).
    bool ErrorClose(const std::wstring& text);

    // ---- JobUi, called on the job's thread. The note goes through a posted task, so it
    // keeps its order among the progress tasks.
    void SetNote(const std::wstring& text) override;
    void DownloadProgress(uint64_t total, uint64_t current) override;
    void ExtractProgress(unsigned percent) override;  // sent, not posted
    int Percent() const override { return percent.load(); }
    void ShortcutNameRead(const std::wstring& name) override { shortcutName = name; }

    // The job's thread body: RunInstallJob, then the completion window and the client
    // start, or the error close.
    void InstallJob();
    // Starts the installed client and closes the window with 1.
    void StartClientAndClose();

    // Tests run another body on the job's thread (empty: InstallJob).
    using JobBody = std::function<void(CProcessWnd&)>;
    static void SetJobForTesting(JobBody body);

    std::thread jobThread;
    std::wstring shortcutName;            // written by the job's shortcut step
    std::atomic<int32_t> percent{0};      // last shown; read by the job for its reports
    // The percentage of the last progress task that changed the display, shared by the
    // download and the extraction (window's thread).
    static std::atomic<int32_t> lastPercent;

private:
    CProcessWnd() = default;
    // Hides the window before the completion window shows (waits until it took effect).
    void HideForCompletion();
    // The completion window, modal on the calling (job) thread. true when its close
    // button asked the process to end and an exit handler let it go on.
    bool RunCompletionWindow();
};

// The download's progress function: posts the progress task to the progress window.
// Always 0.
int DownloadProgress(uint64_t total, uint64_t current);
