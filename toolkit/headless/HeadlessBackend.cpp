/*
 * Stands in for native windows and dialogs by keeping a HeadlessWindowRecord per created window,
 * plus records for each message box and folder browser, all guarded by mutex_. Most state changes
 * notify changed_, so test threads can block in WaitForWindow, AnswerOpenMessageBox or
 * WaitForMessageBoxCount. A dialog call records itself and takes a queued or automatic answer when
 * there is one. Otherwise its thread pumps its own messages until another thread answers and wakes
 * it, or the dialog timeout runs out. Records are only appended, never removed, so indices stay
 * valid.
 */
#include "toolkit/headless/HeadlessBackend.h"

#include "toolkit/Markup.h"
#include "toolkit/WindowImplBase.h"

namespace toolkit {

HeadlessBackend::HeadlessBackend(UiRect workArea) : workArea_(workArea) {}

HeadlessBackend::~HeadlessBackend() = default;

// Linear scan returning the first record with the handle; callers must hold mutex_. Destroyed
// records stay in windows_ and are still found.
HeadlessWindowRecord* HeadlessBackend::Find(WindowHandle window) {
    for (auto& w : windows_) {
        if (w.handle == window) return &w;
    }
    return nullptr;
}

bool HeadlessBackend::CreateNativeWindow(WindowImplBase& window, const NativeWindowSpec& spec) {
    std::lock_guard<std::mutex> lock(mutex_);
    HeadlessWindowRecord r;
    // The record is keyed on the handle the window already has, so it must be set before this is
    // called.
    r.handle = window.GetHWND();
    r.className = spec.className;
    r.title = spec.title;
    r.style = spec.style;
    r.exStyle = spec.exStyle;
    r.rect = spec.rect;
    r.thread = std::this_thread::get_id();
    windows_.push_back(r);
    changed_.notify_all();
    return true;
}

void HeadlessBackend::DestroyNativeWindow(WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) {
        // The record is kept and only flagged, so Windows() still lists it afterwards.
        r->destroyed = true;
        r->visible = false;
    }
    changed_.notify_all();
}

void HeadlessBackend::ShowNativeWindow(WindowHandle window, ShowCommand command) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) {
        r->lastShow = command;
        // Any command except Hide and Minimize counts as visible; everShown latches true once the
        // window was visible.
        r->visible = command != ShowCommand::Hide && command != ShowCommand::Minimize;
        r->everShown = r->everShown || r->visible;
    }
    changed_.notify_all();
}

void HeadlessBackend::SetNativeWindowRect(WindowHandle window, const UiRect& screenRect) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) r->rect = screenRect;
    changed_.notify_all();
}

void HeadlessBackend::SetNativeWindowIcon(WindowHandle window, int resourceNumber, const void* data, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) {
        r->iconResource = resourceNumber;
        // Only the size of the icon data is kept; it is 0 when no data is given.
        r->iconBytes = data != nullptr ? size : 0;
    }
}

void HeadlessBackend::ApplyWindowLook(WindowHandle window, const WindowDescription& description) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) {
        r->roundCorner = description.roundCorner;
        r->showShadow = description.showShadow;
    }
}

UiRect HeadlessBackend::GetWorkArea(WindowHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return workArea_;
}

bool HeadlessBackend::GetNativeWindowRect(WindowHandle window, UiRect* screenRect) {
    std::lock_guard<std::mutex> lock(mutex_);
    HeadlessWindowRecord* r = Find(window);
    // An unknown or destroyed window yields false and leaves *screenRect untouched.
    if (r == nullptr || r->destroyed) return false;
    *screenRect = r->rect;
    return true;
}

void HeadlessBackend::EnableNativeWindow(WindowHandle window, bool enable) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) r->enabled = enable;
    changed_.notify_all();
}

void HeadlessBackend::FocusNativeWindow(WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) ++r->focusCount;
    changed_.notify_all();
}

UiRect HeadlessBackend::DefaultWindowRect(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cascades like a desktop does; a window without a size gets a small one.
    int offset = 40 + 30 * (nextDefaultOffset_++ % 8);
    if (width <= 0) width = 320;
    if (height <= 0) height = 240;
    return UiRect{workArea_.left + offset, workArea_.top + offset, workArea_.left + offset + width,
                  workArea_.top + offset + height};
}

void HeadlessBackend::Invalidate(WindowHandle window, const UiRect&) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HeadlessWindowRecord* r = Find(window)) ++r->invalidations;
}

bool HeadlessBackend::WaitOnDialog(const std::function<bool()>& done) {
    // Only the timeout is read under the lock, which is released before pumping. The done
    // predicates lock mutex_ themselves, and handlers run while pumping may call back into the
    // backend.
    std::chrono::milliseconds timeout;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout = dialogTimeout_;
    }
    // Like a real modal box: the thread's windows keep handling their messages.
    return PumpMessagesUntil(done, timeout);
}

platform::DialogResult HeadlessBackend::ShowMessageBox(const platform::MessageBoxRequest& request,
                                                       WindowHandle owner) {
    size_t index;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index = boxes_.size();
        // boxThreads_ stays index-aligned with boxes_; the index remains valid because both
        // vectors only grow.
        boxes_.push_back(MessageBoxRecord{request, owner, std::nullopt, false});
        boxThreads_.push_back(CurrentThreadQueue());
        // A queued answer takes precedence over autoAnswer_. Either one returns at once without
        // pumping, but the box is still recorded.
        if (!boxAnswers_.empty()) {
            boxes_[index].answer = boxAnswers_.front();
            boxAnswers_.pop_front();
        } else if (autoAnswer_) {
            boxes_[index].answer = autoAnswer_;
        }
        changed_.notify_all();
        if (boxes_[index].answer) return *boxes_[index].answer;
    }
    // The pump's result is ignored; whether an answer arrived is checked again below.
    WaitOnDialog([this, index] {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_[index].answer.has_value();
    });
    std::lock_guard<std::mutex> lock(mutex_);
    MessageBoxRecord& box = boxes_[index];
    // On timeout, OkCancel boxes get Cancel and every other button set gets Ok; timedOut marks the
    // case for tests.
    if (!box.answer) {
        box.timedOut = true;
        box.answer = request.buttons == platform::DialogButtons::OkCancel ? platform::DialogResult::Cancel
                                                                         : platform::DialogResult::Ok;
        changed_.notify_all();
    }
    return *box.answer;
}

bool HeadlessBackend::BrowseForFolder(const std::wstring& title, std::wstring* chosen, WindowHandle owner) {
    size_t index;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index = folders_.size();
        folders_.push_back(FolderBrowserRecord{title, owner, false, std::nullopt, false});
        folderThreads_.push_back(CurrentThreadQueue());
        // A queued nullopt answers the browser but chooses nothing, so the call returns false.
        if (!folderAnswers_.empty()) {
            folders_[index].answered = true;
            folders_[index].chosen = folderAnswers_.front();
            folderAnswers_.pop_front();
        }
        changed_.notify_all();
    }
    WaitOnDialog([this, index] {
        std::lock_guard<std::mutex> lock(mutex_);
        // The predicate also claims answers queued after the browser opened; QueueFolderAnswer
        // only wakes threads and assigns nothing itself.
        if (folders_[index].answered) return true;
        if (folderAnswers_.empty()) return false;
        folders_[index].answered = true;
        folders_[index].chosen = folderAnswers_.front();
        folderAnswers_.pop_front();
        return true;
    });
    std::lock_guard<std::mutex> lock(mutex_);
    FolderBrowserRecord& f = folders_[index];
    // After a timeout, chosen stays empty, so the call reports false.
    if (!f.answered) {
        f.answered = true;
        f.timedOut = true;
    }
    changed_.notify_all();
    if (!f.chosen) return false;
    if (chosen != nullptr) *chosen = *f.chosen;
    return true;
}

std::vector<HeadlessWindowRecord> HeadlessBackend::Windows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_;
}

std::optional<HeadlessWindowRecord> HeadlessBackend::FindWindow(const std::wstring& className) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const HeadlessWindowRecord* best = nullptr;
    for (const auto& w : windows_) {
        if (w.destroyed || w.className != className) continue;
        // A visible record is replaced only by a later visible one. Without any visible match, the
        // last non-destroyed match wins.
        if (best == nullptr || w.visible || !best->visible) best = &w;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

bool HeadlessBackend::WaitForWindow(const std::function<bool(const HeadlessWindowRecord&)>& pred,
                                    std::chrono::milliseconds timeout, HeadlessWindowRecord* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    const HeadlessWindowRecord* found = nullptr;
    // Scans newest first, so the most recent matching record is returned. found points into
    // windows_ and is copied out before the lock is released.
    changed_.wait_for(lock, timeout, [&] {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
            if (pred(*it)) {
                found = &*it;
                return true;
            }
        }
        return false;
    });
    if (found == nullptr) return false;
    if (out != nullptr) *out = *found;
    return true;
}

void HeadlessBackend::SetDialogTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogTimeout_ = timeout;
}

void HeadlessBackend::QueueMessageBoxAnswer(platform::DialogResult answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An open box takes it at once; otherwise the next box does.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        if (!boxes_[i].answer) {
            boxes_[i].answer = answer;
            boxThreads_[i]->Wake();
            changed_.notify_all();
            return;
        }
    }
    boxAnswers_.push_back(answer);
}

void HeadlessBackend::SetAutoAnswer(std::optional<platform::DialogResult> answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    autoAnswer_ = answer;
}

bool HeadlessBackend::AnswerOpenMessageBox(platform::DialogResult answer, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    size_t index = 0;
    // wait_for tests the predicate first, so a box that is already open is answered without
    // waiting; the earliest open box is chosen.
    bool open = changed_.wait_for(lock, timeout, [&] {
        for (size_t i = 0; i < boxes_.size(); ++i) {
            if (!boxes_[i].answer) {
                index = i;
                return true;
            }
        }
        return false;
    });
    if (!open) return false;
    boxes_[index].answer = answer;
    boxThreads_[index]->Wake();
    changed_.notify_all();
    return true;
}

std::vector<MessageBoxRecord> HeadlessBackend::MessageBoxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

bool HeadlessBackend::WaitForMessageBoxCount(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts every box ever shown, answered or not.
    return changed_.wait_for(lock, timeout, [&] { return boxes_.size() >= count; });
}

void HeadlessBackend::QueueFolderAnswer(std::optional<std::wstring> folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Always appended; every open browser's thread is woken, and whichever predicate runs first
    // takes the answer.
    folderAnswers_.push_back(std::move(folder));
    for (size_t i = 0; i < folders_.size(); ++i) {
        if (!folders_[i].answered) folderThreads_[i]->Wake();
    }
}

std::vector<FolderBrowserRecord> HeadlessBackend::FolderBrowsers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folders_;
}

}  // namespace toolkit
