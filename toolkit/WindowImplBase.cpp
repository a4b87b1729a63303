/*
 * A base window that ties a registry handle, a native window and a skin-built control tree
 * together. Create registers the window with its thread's queue, makes the native window, loads
 * the description, attaches the controls, sizes the window and lays it out. Messages reach
 * HandleMessage on the owner thread, which unwraps invocations and tasks and hands the rest to
 * RouteWindowMessage; that passes close, system close, keys, hit tests and mouse input to
 * overridable hooks. The window rectangle is shared across threads under rectMutex_, and the
 * handle and liveness flags are atomics. DestroyWindow unregisters the window and discards its
 * pending messages.
 */
#include "toolkit/WindowImplBase.h"

#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/ProcessExit.h"
#include "platform/Resources.h"
#include "toolkit/Toolkit.h"
#include "toolkit/detail/WindowRegistry.h"

namespace toolkit {
namespace {

using Invocation = std::function<void(WindowImplBase&)>;

// ("C:\\res", "skin") gives "C:\\res\\skin", a trailing slash is kept as the separator, and an
// empty dir returns the name.
std::wstring JoinWindowsPath(const std::wstring& dir, const std::wstring& name) {
    if (dir.empty()) return name;
    if (dir.back() == L'\\' || dir.back() == L'/') return dir + name;
    return dir + L"\\" + name;
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

// DestroyWindow returns at once when the window was already destroyed.
WindowImplBase::~WindowImplBase() { DestroyWindow(); }

WindowHandle WindowImplBase::Create(WindowHandle parent, const std::wstring& title, uint32_t style,
                                    uint32_t exStyle, int x, int y, int width, int height) {
    Backend* backend = GetBackend();
    // Returns 0 with no backend or when this object already has a handle.
    if (backend == nullptr || handle_.load() != 0) return 0;
    threadId_ = std::this_thread::get_id();
    owner_ = parent;
    // handle_ and alive_ are set before CreateNativeWindow runs.
    handle_.store(detail::RegisterWindow(this, CurrentThreadQueue()));
    alive_.store(true);

    // A kUseDefault size reaches the backend as 0. Given the default {100,100,600,400}, x = 20
    // moves it to {20,100,520,400} with the width kept.
    UiRect rect = backend->DefaultWindowRect(width == kUseDefault ? 0 : width,
                                             height == kUseDefault ? 0 : height);
    if (x != kUseDefault) rect = UiRect{x, rect.top, x + rect.Width(), rect.bottom};
    if (y != kUseDefault) rect = UiRect{rect.left, y, rect.right, y + rect.Height()};
    {
        std::lock_guard<std::mutex> lock(rectMutex_);
        rect_ = rect;
    }
    // The caption bits go: the skin draws the whole window.
    NativeWindowSpec spec{parent, WindowClassName(), title, style & ~0x00C00000u, exStyle, rect};
    // On failure the window is marked closing, unregistered, and 0 is returned.
    if (!backend->CreateNativeWindow(*this, spec)) {
        alive_.store(false);
        closing_.store(true);
        detail::UnregisterWindow(handle_.load());
        return 0;
    }
    if (!OpenSkin()) return handle_.load();  // no skin: an empty window, no OnControlsReady
    // A description that cannot be read or parsed ends the process through FailOnDescription.
    if (!BuildControls()) {
        FailOnDescription();
        return 0;
    }
    const UiSize& size = description_.size;
    // The description's size applies only when both sides are positive; the top-left corner is
    // kept.
    if (size.cx > 0 && size.cy > 0) {
        UiRect sized{rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
        backend->SetNativeWindowRect(GetHWND(), sized);
        std::lock_guard<std::mutex> lock(rectMutex_);
        rect_ = sized;
    }
    backend->ApplyWindowLook(GetHWND(), description_);
    LayoutControls();
    OnControlsReady();
    return handle_.load();
}

bool WindowImplBase::OpenSkin() {
    std::wstring folder = JoinWindowsPath(GetResourcePath(), SkinFolder());
    // The folder is the resource path joined with SkinFolder(). ZipResource ignores the folder,
    // and Resource always fails.
    switch (SkinSource()) {
        case SkinSourceKind::Files: return skin_.OpenFolder(folder);
        case SkinSourceKind::ZipFile: return skin_.OpenZipFile(JoinWindowsPath(folder, SkinZipFile()));
        case SkinSourceKind::ZipResource: return skin_.OpenZipResource(SkinResourceNumber());
        case SkinSourceKind::Resource: return false;
    }
    return false;
}

bool WindowImplBase::BuildControls() {
    std::string xml;
    if (!skin_.ReadFile(SkinFile(), &xml)) return false;
    // Element names the parser does not know go to the overridable CreateControl.
    ControlFactory custom = [this](const std::wstring& element) { return CreateControl(element); };
    std::wstring error;
    if (!ParseWindowDescription(xml, custom, &description_, &error)) return false;
    AttachControls(description_.root.get());
    return true;
}

// Sets window_ before DoInit and recurses only into CVerticalLayoutUI. Children are therefore
// initialised before their layout: a root with two buttons runs button 1, button 2, then the root.
void WindowImplBase::AttachControls(CControlUI* control) {
    control->window_ = this;
    if (auto* layout = dynamic_cast<CVerticalLayoutUI*>(control)) {
        for (size_t i = 0; i < layout->GetCount(); ++i) AttachControls(layout->GetItemAt(i));
    }
    control->DoInit();
}

void WindowImplBase::FailOnDescription() {
    platform::ShowMessageBox(L"界面描述文件“" + SkinFile() + L"”缺失或无法读取，程序将退出。",
                             L"错误", platform::DialogButtons::Ok, platform::DialogIcon::Error);
    platform::ExitProcess(1);
    // Only an exit handler comes back here: leave no half-built window behind.
    description_ = WindowDescription{};
    DestroyWindow();
}

void WindowImplBase::DestroyWindow() {
    // exchange makes the teardown run once, even when the destructor calls it again. The removed
    // messages are discarded, so their tasks are freed and their senders answered with 0.
    if (!alive_.exchange(false)) return;
    closing_.store(true);
    WindowHandle h = handle_.load();
    if (Backend* backend = GetBackend()) backend->DestroyNativeWindow(h);
    for (QueuedMessage& m : detail::UnregisterWindow(h)) DiscardMessage(m);
    pressed_ = nullptr;
    hot_ = nullptr;
    visible_ = false;
    OnWindowDestroyed();
}

void WindowImplBase::SetIcon(int resourceNumber) {
    Backend* backend = GetBackend();
    if (backend == nullptr || !IsWindow()) return;
    // A missing resource reaches the backend as null data with size 0.
    platform::ResourceHandle res = platform::FindModuleResource(L"ICON", resourceNumber);
    const void* loaded = res != nullptr ? platform::LoadModuleResource(res) : nullptr;
    const void* data = loaded != nullptr ? platform::LockModuleResource(loaded) : nullptr;
    size_t size = data != nullptr ? platform::SizeofModuleResource(res) : 0;
    backend->SetNativeWindowIcon(GetHWND(), resourceNumber, size > 0 ? data : nullptr, size);
}

void WindowImplBase::CenterOnScreen() {
    Backend* backend = GetBackend();
    if (backend == nullptr || !IsWindow()) return;
    UiRect area = backend->GetWorkArea(GetHWND());
    UiRect around = area;
    // Centres over the owner when its rectangle can be read, otherwise over the work area. An
    // 800x600 window on {0,0,1920,1040} lands at x 560, y 220. A 2000-wide window gets x = -80.
    if (owner_ != 0 && !backend->GetNativeWindowRect(owner_, &around)) around = area;
    UiRect r = GetWindowRect();
    int x = around.left + (around.Width() - r.Width()) / 2;
    int y = around.top + (around.Height() - r.Height()) / 2;
    // Kept on the work area; when too wide or high, the top right corner stays on it.
    x = r.Width() > area.Width() ? area.right - r.Width() : std::clamp(x, area.left, area.right - r.Width());
    y = r.Height() > area.Height() ? area.top : std::clamp(y, area.top, area.bottom - r.Height());
    MoveTo(x, y);
}

void WindowImplBase::MoveTo(int x, int y) {
    UiRect r = GetWindowRect();
    MoveWindow(x, y, r.Width(), r.Height());
}

// The native window is moved first, then the cached rectangle and the layout follow.
void WindowImplBase::MoveWindow(int x, int y, int width, int height) {
    Backend* backend = GetBackend();
    if (backend == nullptr || !IsWindow()) return;
    UiRect r{x, y, x + width, y + height};
    backend->SetNativeWindowRect(GetHWND(), r);
    SetRectAndLayout(r);
}

void WindowImplBase::OnNativeRectChanged(const UiRect& screenRect) { SetRectAndLayout(screenRect); }

void WindowImplBase::SetRectAndLayout(const UiRect& screenRect) {
    UiRect old;
    {
        std::lock_guard<std::mutex> lock(rectMutex_);
        old = rect_;
        rect_ = screenRect;
    }
    // Only a size change relayouts, so a pure move does not. The lock is already released here.
    if (old.Width() != screenRect.Width() || old.Height() != screenRect.Height()) LayoutControls();
}

UiRect WindowImplBase::GetWindowRect() const {
    std::lock_guard<std::mutex> lock(rectMutex_);
    return rect_;
}

void WindowImplBase::ShowWindow(ShowCommand command) {
    Backend* backend = GetBackend();
    if (backend == nullptr || !IsWindow()) return;
    // Normal, Maximize and Restore count as visible; Hide and Minimize do not.
    visible_ = command != ShowCommand::Hide && command != ShowCommand::Minimize;
    backend->ShowNativeWindow(GetHWND(), command);
}

bool WindowImplBase::IsWindowVisible() const { return IsWindow() && visible_; }

int WindowImplBase::RunModal() {
    // Works only on the creating thread; elsewhere it just returns the last close code.
    if (!IsWindow() || std::this_thread::get_id() != threadId_) return lastCloseCode_;
    ShowWindow(ShowCommand::Normal);
    Backend* ownerBackend = GetBackend();
    if (owner_ != 0 && ownerBackend != nullptr) ownerBackend->EnableNativeWindow(owner_, false);
    std::shared_ptr<ThreadQueue> queue = CurrentThreadQueue();
    bool quit = false;
    int quitCode = 0;
    // Runs until the window is destroyed. A quit breaks out and is reposted only after the owner
    // is enabled again.
    while (IsWindow()) {
        DispatchResult r = DispatchOneMessage(&quitCode);
        if (r == DispatchResult::Quit) {
            quit = true;
            break;
        }
        if (r == DispatchResult::Dispatched) continue;
        if (Backend* backend = GetBackend()) backend->WaitForMessages(*queue, std::chrono::milliseconds(1000));
        else queue->WaitForMessage();
    }
    GiveBackToOwner();
    if (quit) PostQuitMessage(quitCode);
    return lastCloseCode_;
}

// Called both from OnCloseMessage, before the window is destroyed, and after RunModal's loop.
void WindowImplBase::GiveBackToOwner() {
    Backend* backend = GetBackend();
    if (owner_ == 0 || backend == nullptr) return;
    backend->EnableNativeWindow(owner_, true);
    backend->FocusNativeWindow(owner_);
}

platform::DialogResult WindowImplBase::ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                                                      platform::DialogButtons buttons, platform::DialogIcon icon) {
    Backend* backend = GetBackend();
    if (backend == nullptr) return platform::ShowMessageBox(text, caption, buttons, icon);
    // The dialog is owned by this window while it exists, else by none.
    return backend->ShowMessageBox(platform::MessageBoxRequest{text, caption, buttons, icon}, IsWindow() ? GetHWND() : 0);
}

bool WindowImplBase::BrowseForFolder(const std::wstring& title, std::wstring* chosen) {
    Backend* backend = GetBackend();
    if (backend == nullptr) return platform::BrowseForFolder(title, chosen);
    return backend->BrowseForFolder(title, chosen, IsWindow() ? GetHWND() : 0);
}

void WindowImplBase::Close(int code) {
    // closing_ is set at once so PostTask refuses new tasks. The window ends when the queued
    // kMsgClose with this code is handled, such as 8 for closebtn or 1 for Escape.
    closing_.store(true);
    PostMessage(kMsgClose, static_cast<uintptr_t>(static_cast<intptr_t>(code)), 0);
}

bool WindowImplBase::IsClosing() const { return closing_.load() || !alive_.load(); }

bool WindowImplBase::IsWindow() const { return alive_.load(); }

bool WindowImplBase::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WindowHandle h = GetHWND();
    if (h == 0) return false;
    return detail::PostToWindow(QueuedMessage{h, msg, wParam, lParam, nullptr});
}

intptr_t WindowImplBase::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WindowHandle h = GetHWND();
    if (h == 0 || !IsWindow()) return 0;
    // On the window's thread the handler runs directly. Elsewhere the caller waits in one-second
    // slices until the reply is completed.
    if (std::this_thread::get_id() == threadId_) return HandleMessage(msg, wParam, lParam);
    auto reply = std::make_shared<SyncReply>();
    if (!detail::PostToWindow(QueuedMessage{h, msg, wParam, lParam, reply})) return 0;
    // Completed by the window's thread, or with 0 when the window or its thread goes away.
    while (!reply->Wait(std::chrono::milliseconds(1000))) {
    }
    return reply->result;
}

bool WindowImplBase::PostTask(const char* name, std::unique_ptr<WindowTask> task) {
    if (!task || IsClosing()) return false;
    // The task's ownership moves into wParam. From there HandleMessage or DiscardMessage deletes
    // it, and a failed post deletes it here. lParam holds the name pointer itself, so the text
    // must stay valid until the task runs.
    WindowTask* raw = task.release();
    if (PostMessage(WM_RUN_TASK, reinterpret_cast<uintptr_t>(raw), reinterpret_cast<intptr_t>(name))) return true;
    delete raw;
    return false;
}

CControlUI* WindowImplBase::ControlByName(const std::wstring& name) const {
    if (!description_.root || name.empty()) return nullptr;
    return description_.root->FindControlByName(name);
}

intptr_t WindowImplBase::HitTest(int x, int y) const {
    UiRect r = GetWindowRect();
    // Client coordinates. With a 400-wide window and caption {5,0,5,30}, points with x in [5,395)
    // and y in [0,30) are caption, unless the control under them takes the mouse.
    if (x < 0 || y < 0 || x >= r.Width() || y >= r.Height()) return kHitNowhere;
    const UiRect& c = description_.caption;
    bool inBand = x >= c.left && x < r.Width() - c.right && y >= c.top && y < c.bottom;
    if (!inBand) return kHitClient;
    CControlUI* over = description_.root ? description_.root->FindControlAt(x, y) : nullptr;
    if (over != nullptr && over->TakesMouseInCaption()) return kHitClient;
    return kHitCaption;
}

intptr_t WindowImplBase::HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == detail::kMsgInvoke) {
        // The invocation is deleted after running. The reply of 1 tells InvokeOnWindowThread that
        // the call ran.
        std::unique_ptr<Invocation> fn(reinterpret_cast<Invocation*>(wParam));
        if (fn && *fn) (*fn)(*this);
        return 1;
    }
    if (msg == WM_RUN_TASK) {
        std::unique_ptr<WindowTask> task(reinterpret_cast<WindowTask*>(wParam));
        // A task met while closing is not run, but it is still deleted.
        if (task && !IsClosing()) task->Run(*this);
        // The task is consumed; the message goes on without it.
        wParam = 0;
    }
    return RouteWindowMessage(msg, wParam, lParam);
}

intptr_t WindowImplBase::RouteWindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case kMsgClose:
            return OnCloseMessage(wParam, lParam);
        case kMsgSysCommand:
            // The low four bits are masked off, so 0xF062 counts as a close as well.
            if ((wParam & 0xFFF0) == kSysCommandClose) return OnCloseMessage(0, 0);
            break;
        case kMsgKeyDown:
            // Enter or Escape is consumed only when OnEnterOrEscape returns true; otherwise it
            // falls through to OnUnhandledMessage.
            if ((wParam == kKeyEnter || wParam == kKeyEscape) && OnEnterOrEscape(static_cast<uint32_t>(wParam)))
                return 0;
            break;
        case kMsgNcHitTest:
            return HitTest(PointParamX(lParam), PointParamY(lParam));
        case kMsgLButtonDown:
        case kMsgLButtonUp:
        case kMsgMouseMove:
            return OnMouse(msg, lParam);
        default:
            break;
    }
    bool handled = false;
    return OnUnhandledMessage(msg, wParam, lParam, handled);
}

intptr_t WindowImplBase::OnCloseMessage(uintptr_t wParam, intptr_t lParam) {
    if (!IsWindow()) return 0;
    // The code is stored before the hooks run, so RunModal returns it. When OnCloseRequest sets
    // handled, the window stays alive.
    lastCloseCode_ = static_cast<int>(static_cast<intptr_t>(wParam));
    GiveBackToOwner();
    bool handled = false;
    intptr_t result = OnCloseRequest(wParam, lParam, handled);
    if (!handled) DestroyWindow();
    return result;
}

intptr_t WindowImplBase::OnMouse(uint32_t msg, intptr_t lParam) {
    int x = PointParamX(lParam), y = PointParamY(lParam);
    // Hot tracking applies only to CButtonUI; a press is recorded only on a clickable control.
    CControlUI* at = description_.root ? description_.root->FindControlAt(x, y) : nullptr;
    if (msg == kMsgMouseMove) {
        if (hot_ != at) {
            if (auto* b = dynamic_cast<CButtonUI*>(hot_)) b->SetHot(false);
            hot_ = at;
            if (auto* b = dynamic_cast<CButtonUI*>(hot_)) b->SetHot(true);
        }
        return 0;
    }
    if (msg == kMsgLButtonDown) {
        pressed_ = at != nullptr && at->IsClickable() ? at : nullptr;
        if (auto* b = dynamic_cast<CButtonUI*>(pressed_)) b->SetPushed(true);
        return 0;
    }
    CControlUI* pressed = pressed_;
    // pressed_ is cleared before Activate, so a release always ends the press even if Activate
    // sends more messages.
    pressed_ = nullptr;
    if (pressed == nullptr) return 0;
    if (auto* b = dynamic_cast<CButtonUI*>(pressed)) b->SetPushed(false);
    // A click is a press and a release on the same enabled control.
    if (pressed == at && pressed->IsEnabledInTree()) pressed->Activate();
    return 0;
}

void WindowImplBase::OnDefaultClick(Notification& n) {
    if (n.sender == nullptr) return;
    const std::wstring& name = n.sender->GetName();
    // The built-in names of the caption buttons; the close button closes with code 8.
    if (name == L"closebtn") Close(8);
    else if (name == L"minbtn") ShowWindow(ShowCommand::Minimize);
    else if (name == L"maxbtn") ShowWindow(ShowCommand::Maximize);
    else if (name == L"restorebtn") ShowWindow(ShowCommand::Restore);
}

bool WindowImplBase::OnEnterOrEscape(uint32_t key) {
    // Enter is left unhandled by default.
    if (key != kKeyEscape) return false;
    Close(1);
    return true;
}

intptr_t WindowImplBase::OnCloseRequest(uintptr_t, intptr_t, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnUnhandledMessage(uint32_t, uintptr_t, intptr_t, bool& handled) {
    handled = false;
    return 0;
}

void WindowImplBase::OnNotification(Notification& n) {
    if (n.type == L"click") OnDefaultClick(n);
}

std::unique_ptr<CControlUI> WindowImplBase::CreateControl(const std::wstring&) { return nullptr; }

void WindowImplBase::SendNotify(CControlUI* sender, const std::wstring& type) {
    Notification n{type, sender};
    // The handlers' result is ignored here, so OnNotification runs even when a handler returned
    // false.
    if (sender != nullptr) sender->notifyHandlers(n);
    OnNotification(n);
}

void WindowImplBase::InvalidateRect(const UiRect& clientRect) {
    Backend* backend = GetBackend();
    if (backend != nullptr && IsWindow()) backend->Invalidate(GetHWND(), clientRect);
}

void WindowImplBase::LayoutControls() {
    if (!description_.root) return;
    UiRect r = GetWindowRect();
    // The root fills the client area from its origin.
    description_.root->SetPos(UiRect{0, 0, r.Width(), r.Height()});
}

bool WindowImplBase::ReadSkinFile(const std::wstring& name, std::string* bytes) const {
    return skin_.ReadFile(name, bytes);
}

bool WindowImplBase::ReadSkinImageInfo(const std::wstring& name, ImageInfo* info) const {
    std::string bytes;
    // The whole file is read just to get its image information.
    return skin_.ReadFile(name, &bytes) && ReadImageInfo(bytes, info);
}

}  // namespace toolkit
