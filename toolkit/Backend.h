#pragma once
// Everything a backend does for the toolkit: native windows, waking and waiting on the
// message queue, drawing, dialogs. The core never knows which backend runs; the driver
// picks one at start-up (toolkit::Initialize). The core calls the window operations on
// the window's thread; the dialogs on the thread that shows them (modal to it).
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/Dialogs.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/UiTypes.h"

namespace toolkit {

class WindowImplBase;
struct WindowDescription;

enum class ShowCommand { Hide, Normal, Minimize, Maximize, Restore };

struct NativeWindowSpec {
    WindowHandle parent = 0;
    std::wstring className;
    std::wstring title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    UiRect rect;  // screen rectangle, already resolved from the default position
};

class Backend {
public:
    virtual ~Backend() = default;

    // --- native windows. The window's handle is known (window.GetHWND()) when called.
    virtual bool CreateNativeWindow(WindowImplBase& window, const NativeWindowSpec& spec) = 0;
    virtual void DestroyNativeWindow(WindowHandle window) = 0;
    virtual void ShowNativeWindow(WindowHandle window, ShowCommand command) = 0;
    virtual void SetNativeWindowRect(WindowHandle window, const UiRect& screenRect) = 0;
    // The icon file (.ico bytes) of a resource; data is nullptr when the resource is missing.
    virtual void SetNativeWindowIcon(WindowHandle window, int resourceNumber, const void* data,
                                     size_t size) = 0;
    // The description was built: round corners, shadow and caption band are known.
    virtual void ApplyWindowLook(WindowHandle window, const WindowDescription& description) = 0;
    // The work area of the monitor that holds the window (or the primary one).
    virtual UiRect GetWorkArea(WindowHandle window) = 0;
    // The screen rectangle of any live window of the toolkit (also another thread's);
    // false when it is gone.
    virtual bool GetNativeWindowRect(WindowHandle window, UiRect* screenRect) = 0;
    // A disabled window takes no input (an owner while its modal window runs).
    virtual void EnableNativeWindow(WindowHandle window, bool enable) = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void FocusNativeWindow(WindowHandle window) = 0;
    // The default position of a new window of that size.
    virtual UiRect DefaultWindowRect(int width, int height) = 0;

    // --- drawing: a part of the window must be drawn again (may do nothing).
    virtual void Invalidate(WindowHandle window, const UiRect& clientRect) = 0;

    // --- the message queue. A windowed backend waits on its native events too and turns
    // them into messages for the windows (HandleMessage on the window's thread).
    virtual void WaitForMessages(ThreadQueue& queue, std::chrono::milliseconds timeout) {
        queue.WaitForMessage(timeout);
    }
    // A message was queued (possibly from another thread) for the queue's thread.
    virtual void WakeThread(ThreadQueue& /*queue*/) {}

    // --- dialogs; both keep the calling thread's windows running while open. owner is the
    // window that shows the dialog (disabled while it is open), or 0 for none.
    virtual platform::DialogResult ShowMessageBox(const platform::MessageBoxRequest& request,
                                                  WindowHandle owner) = 0;
    virtual bool BrowseForFolder(const std::wstring& title, std::wstring* chosen, WindowHandle owner) = 0;
};

}  // namespace toolkit
