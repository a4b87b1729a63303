#pragma once
// WindowImplBase: the base of every skinned window. A window belongs to the thread that
// creates it: its controls, handlers, OnControlsReady and OnWindowDestroyed all run there,
// and that thread runs RunModal. Close, PostMessage, PostTask, SendMessage, IsClosing,
// IsWindow and GetWindowRect may be called from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/Dialogs.h"
#include "toolkit/Backend.h"
#include "toolkit/Controls.h"
#include "toolkit/ImageInfo.h"
#include "toolkit/Layout.h"
#include "toolkit/Markup.h"
#include "toolkit/Notification.h"
#include "toolkit/SkinPackage.h"
#include "toolkit/UiTypes.h"
#include "toolkit/WindowTask.h"

namespace toolkit {

// Where a window's description comes from.
enum class SkinSourceKind : int {
    Files = 1,        // loose files in <resource path>\<SkinFolder>
    ZipFile = 2,      // <resource path>\<SkinFolder><SkinZipFile>
    Resource = 3,     // not supported: the window stays empty
    ZipResource = 4,  // resource "ZIPRES" <SkinResourceNumber> of the module
};

class WindowImplBase {
public:
    WindowImplBase();
    // Destroys a window that is still alive; the derived class is gone by then, so its
    // OnWindowDestroyed does not run: let RunModal end first (or close the window).
    virtual ~WindowImplBase();
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    // ---- Operations the windows call (on the window's thread unless said otherwise).

    // Makes the native window and builds the controls from the description; the
    // description's size replaces width and height (kUseDefault: the system's choice).
    // Returns the handle, or 0 when the window could not be made or its description
    // could not be read (then the error box is shown and the process ends with code 1;
    // when an exit handler lets it go on, the window is destroyed).
    WindowHandle Create(WindowHandle parent, const std::wstring& title, uint32_t style,
                        uint32_t exStyle, int x = kUseDefault, int y = kUseDefault,
                        int width = kUseDefault, int height = kUseDefault);
    void SetIcon(int resourceNumber);  // the icon file of resource "ICON" <number>
    // On the owner when there is one, else on the work area of the window's monitor; a
    // window larger than the work area keeps its top right corner (the close button) on it.
    void CenterOnScreen();
    void MoveTo(int x, int y);         // keeps the size
    void MoveWindow(int x, int y, int width, int height);
    UiRect GetWindowRect() const;  // screen rectangle; any thread
    void ShowWindow(ShowCommand command = ShowCommand::Normal);
    bool IsWindowVisible() const;

    // Shows the window, disables its owner and runs the thread's messages until the window
    // is destroyed or a quit message arrives (put back for the outer loop); returns the code
    // of the last close request addressed to it (0 when none). Each close request and the
    // end of the loop enable the owner again and give it the focus.
    int RunModal();
    WindowHandle GetOwner() const { return owner_; }
    // Dialogs owned by this window (modal to it); without a backend the platform's own.
    platform::DialogResult ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                                          platform::DialogButtons buttons, platform::DialogIcon icon);
    bool BrowseForFolder(const std::wstring& title, std::wstring* chosen);
    // Marks the window as closing and posts a close request with the code. Any thread.
    void Close(int code);
    bool IsClosing() const;  // Close ran or the window is gone; any thread
    bool IsWindow() const;   // the native window exists; any thread
    WindowHandle GetHWND() const { return handle_.load(); }
    std::thread::id GetThreadId() const { return threadId_; }

    // Any thread. PostMessage: false when the window is gone (what the message carries
    // stays the caller's). SendMessage from another thread waits until the window's
    // thread handled it; it returns 0 at once when the window is gone or goes away.
    bool PostMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    intptr_t SendMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Posts WM_RUN_TASK; the task is freed here when it cannot be posted (closing, gone).
    bool PostTask(const char* name, std::unique_ptr<WindowTask> task);
    template <typename F>
        requires std::is_invocable_r_v<bool, F&, WindowImplBase&>
    bool PostTask(const char* name, F&& f) {
        return PostTask(name, MakeWindowTask(std::forward<F>(f)));
    }

    CControlUI* ControlByName(const std::wstring& name) const;
    template <typename T>
    T* FindControl(const std::wstring& name) const {
        return dynamic_cast<T*>(ControlByName(name));
    }
    CVerticalLayoutUI* GetRoot() const { return description_.root.get(); }
    const WindowDescription& GetDescription() const { return description_; }
    // Where a point of the client area lies: kHitCaption (drags the window),
    // kHitClient, or kHitNowhere outside the window.
    intptr_t HitTest(int x, int y) const;

    // ---- The window procedure: every message of the window passes here (its thread).
    intptr_t HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // ---- Overridable operations, in the order of the base's table.
    virtual std::wstring WindowClassName() const = 0;
    virtual intptr_t RouteWindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual void OnWindowDestroyed() {}
    virtual void OnControlsReady() {}
    // "closebtn" -> Close(8); "minbtn", "maxbtn", "restorebtn" change the show state.
    virtual void OnDefaultClick(Notification& n);
    virtual std::wstring SkinFolder() const = 0;
    virtual std::wstring SkinFile() const = 0;
    // key is kKeyEnter or kKeyEscape; true when handled. Base: Escape -> Close(1).
    virtual bool OnEnterOrEscape(uint32_t key);
    virtual SkinSourceKind SkinSource() const { return SkinSourceKind::Files; }
    virtual std::wstring SkinZipFile() const { return L""; }
    virtual int SkinResourceNumber() const { return 0; }
    // A close request with its code in wParam. Leave handled false to let the window be
    // destroyed; set it to refuse the close.
    virtual intptr_t OnCloseRequest(uintptr_t wParam, intptr_t lParam, bool& handled);
    // Every message no handler took (private messages of a window).
    virtual intptr_t OnUnhandledMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled);
    // After the sender's notifyHandlers. Base: "click" -> OnDefaultClick.
    virtual void OnNotification(Notification& n);
    // Makes the control of an element the toolkit does not know; base: none.
    virtual std::unique_ptr<CControlUI> CreateControl(const std::wstring& element);

    // ---- Used by the controls and the backends.
    void SendNotify(CControlUI* sender, const std::wstring& type);
    void InvalidateRect(const UiRect& clientRect);
    void LayoutControls();
    bool ReadSkinFile(const std::wstring& name, std::string* bytes) const;
    bool ReadSkinImageInfo(const std::wstring& name, ImageInfo* info) const;
    // The backend moved or resized the native window (the user dragged it).
    void OnNativeRectChanged(const UiRect& screenRect);

private:
    bool OpenSkin();
    bool BuildControls();
    void AttachControls(CControlUI* control);
    void FailOnDescription();
    void DestroyWindow();
    void SetRectAndLayout(const UiRect& screenRect);
    intptr_t OnMouse(uint32_t msg, intptr_t lParam);
    intptr_t OnCloseMessage(uintptr_t wParam, intptr_t lParam);
    void GiveBackToOwner();

    std::atomic<WindowHandle> handle_{0};
    std::atomic<bool> alive_{false};
    std::atomic<bool> closing_{false};
    std::thread::id threadId_;
    WindowHandle owner_ = 0;
    int lastCloseCode_ = 0;
    bool visible_ = false;
    mutable std::mutex rectMutex_;
    UiRect rect_;
    SkinPackage skin_;
    WindowDescription description_;
    CControlUI* pressed_ = nullptr;
    CControlUI* hot_ = nullptr;
};

}  // namespace toolkit
