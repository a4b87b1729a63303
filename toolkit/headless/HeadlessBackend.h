#pragma once
// The headless backend: windows with geometry and no display. It keeps a record of every
// window (also after it is gone), every message box and every folder browser, and lets a
// scripted user answer the dialogs. Everything here is safe to call from any thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Backend.h"

namespace toolkit {

struct HeadlessWindowRecord {
    WindowHandle handle = 0;
    std::wstring className;
    std::wstring title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    UiRect rect;  // screen
    bool visible = false;
    bool everShown = false;
    bool destroyed = false;
    bool enabled = true;
    int focusCount = 0;       // times the window was brought to the front with the focus
    ShowCommand lastShow = ShowCommand::Hide;
    int iconResource = 0;     // 0: SetIcon never called
    size_t iconBytes = 0;     // 0: the icon resource was missing
    UiSize roundCorner;
    bool showShadow = false;
    int invalidations = 0;    // redraw requests since creation
    std::thread::id thread;
};

struct MessageBoxRecord {
    platform::MessageBoxRequest request;
    WindowHandle owner = 0;
    std::optional<platform::DialogResult> answer;  // empty while the box is open
    bool timedOut = false;  // nobody answered in time; the box took its default
};

struct FolderBrowserRecord {
    std::wstring title;
    WindowHandle owner = 0;
    bool answered = false;
    std::optional<std::wstring> chosen;  // empty: cancelled
    bool timedOut = false;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(UiRect workArea = UiRect{0, 0, 1920, 1040});
    ~HeadlessBackend() override;

    // ---- Backend
    bool CreateNativeWindow(WindowImplBase& window, const NativeWindowSpec& spec) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void ShowNativeWindow(WindowHandle window, ShowCommand command) override;
    void SetNativeWindowRect(WindowHandle window, const UiRect& screenRect) override;
    void SetNativeWindowIcon(WindowHandle window, int resourceNumber, const void* data, size_t size) override;
    void ApplyWindowLook(WindowHandle window, const WindowDescription& description) override;
    UiRect GetWorkArea(WindowHandle window) override;
    bool GetNativeWindowRect(WindowHandle window, UiRect* screenRect) override;
    void EnableNativeWindow(WindowHandle window, bool enable) override;
    void FocusNativeWindow(WindowHandle window) override;
    UiRect DefaultWindowRect(int width, int height) override;
    void Invalidate(WindowHandle window, const UiRect& clientRect) override;
    platform::DialogResult ShowMessageBox(const platform::MessageBoxRequest& request, WindowHandle owner) override;
    bool BrowseForFolder(const std::wstring& title, std::wstring* chosen, WindowHandle owner) override;

    // ---- Windows
    std::vector<HeadlessWindowRecord> Windows() const;  // in creation order
    // The newest live window of that class (shown ones first).
    std::optional<HeadlessWindowRecord> FindWindow(const std::wstring& className) const;
    // Waits until pred holds for some record; the matching record goes to *out.
    bool WaitForWindow(const std::function<bool(const HeadlessWindowRecord&)>& pred,
                       std::chrono::milliseconds timeout, HeadlessWindowRecord* out);

    // ---- Dialogs
    // How long an unanswered dialog waits before it takes its default (Cancel when it
    // has one, else OK; the folder browser: cancelled).
    void SetDialogTimeout(std::chrono::milliseconds timeout);
    void QueueMessageBoxAnswer(platform::DialogResult answer);
    // Every later box without a queued answer takes this one at once (empty: wait).
    void SetAutoAnswer(std::optional<platform::DialogResult> answer);
    // Waits for an open box and answers it; false when none opened in time.
    bool AnswerOpenMessageBox(platform::DialogResult answer, std::chrono::milliseconds timeout);
    std::vector<MessageBoxRecord> MessageBoxes() const;
    bool WaitForMessageBoxCount(size_t count, std::chrono::milliseconds timeout);

    // An answer for the next folder browser: a Windows-shaped folder, or empty to cancel.
    void QueueFolderAnswer(std::optional<std::wstring> folder);
    std::vector<FolderBrowserRecord> FolderBrowsers() const;

private:
    HeadlessWindowRecord* Find(WindowHandle window);
    // Keeps the calling thread's windows running until done() holds or the timeout passes.
    bool WaitOnDialog(const std::function<bool()>& done);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    UiRect workArea_;
    int nextDefaultOffset_ = 0;
    std::vector<HeadlessWindowRecord> windows_;
    std::chrono::milliseconds dialogTimeout_{10000};
    std::deque<platform::DialogResult> boxAnswers_;
    std::optional<platform::DialogResult> autoAnswer_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<std::shared_ptr<ThreadQueue>> boxThreads_;
    std::deque<std::optional<std::wstring>> folderAnswers_;
    std::vector<FolderBrowserRecord> folders_;
    std::vector<std::shared_ptr<ThreadQueue>> folderThreads_;
};

}  // namespace toolkit
