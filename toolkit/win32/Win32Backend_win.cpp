/*
 * Implements the toolkit's Backend with borderless Win32 windows: the window procedure forwards
 * mouse, key, hit-test, close and user-range messages to the core's WindowImplBase and paints the
 * skin through GDI+ into an off-screen bitmap. Per-window state lives in a NativeWindow shared
 * through two mutex-guarded maps, by HWND and by WindowHandle, which WindowProc fills on
 * WM_NCCREATE and empties on WM_NCDESTROY. A native EDIT child lies over a CEditUI only while the
 * user types. Each thread queue gets a message-only wake window; inside a native dialog's loop it
 * drains toolkit messages and holds back any quit until the dialog ends.
 */
#include "toolkit/win32/Win32Backend.h"

#include "toolkit/win32/detail/Gdi.h"

#include <commctrl.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <mutex>

#include "toolkit/Controls.h"
#include "toolkit/Markup.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/win32/detail/FontChoice.h"
#include "toolkit/win32/detail/Gdi.h"
#include "toolkit/win32/detail/ImageCache.h"
#include "toolkit/win32/detail/Painter.h"
#include "toolkit/win32/detail/Shadow.h"

namespace toolkit {
namespace {

using win32::ImageCache;
using win32::PaintState;
using win32::Shadow;

// The one message a wake window handles: WakeThread posts it, and WakeProc drains toolkit messages
// on it while a native dialog runs.
constexpr UINT kWakeMessage = WM_APP + 1;
// Id of the GIF tick timer; WM_TIMER with any other id is ignored.
constexpr UINT_PTR kGifTimer = 1;
// Control id of the EDIT child, matched in WM_COMMAND to pick out its EN_CHANGE and EN_KILLFOCUS
// notifications.
constexpr int kEditId = 1001;
const wchar_t kWakeClass[] = L"OrvaneToolkitWake";

// Everything the backend keeps of one native window; shared so that a window procedure
// higher on the stack keeps it while the window goes away under it.
struct NativeWindow {
    HWND hwnd = nullptr;
    // The core's id for the window and key of g_byHandle; set before the native window exists, so
    // the record is found by handle from WM_NCCREATE on.
    WindowHandle handle = 0;
    WindowImplBase* window = nullptr;  // nullptr once the core destroyed the window
    std::unique_ptr<ImageCache> images;
    PaintState paint;
    std::map<const CControlUI*, DWORD> gifDue;  // tick count of each animation's next frame
    // Ellipse size of the window region's corners; zero or negative in either axis leaves the
    // window rectangular.
    UiSize roundCorner;
    std::unique_ptr<Shadow> shadow;
    // Created on first need by UpdateToolTip; tipControl is the control its single tool currently
    // describes.
    HWND toolTip = nullptr;
    const CControlUI* tipControl = nullptr;
    // Whether a TME_LEAVE request is active, so WM_MOUSEMOVE asks for one only once per entry of
    // the mouse.
    bool trackingMouse = false;
    // These four are set by BeginEdit and cleared by EndEdit; the font and brush belong to this
    // record and are deleted there.
    CEditUI* editing = nullptr;
    HWND edit = nullptr;
    HFONT editFont = nullptr;
    HBRUSH editBrush = nullptr;
};

// Guards the three maps below, which other threads can reach through ByHwnd, ByHandle and
// WakeThread.
std::mutex g_mutex;
// Both maps hold the same records, from WM_NCCREATE until WM_NCDESTROY.
std::map<HWND, std::shared_ptr<NativeWindow>> g_byHwnd;
std::map<WindowHandle, std::shared_ptr<NativeWindow>> g_byHandle;
std::map<ThreadQueue*, HWND> g_wakeWindows;

thread_local int t_nativeDialogs = 0;  // native modal loops running on this thread
// The first quit met by DrainInsideDialog while a dialog runs, and its exit code;
// ~NativeDialogScope reposts it.
thread_local bool t_heldQuit = false;
thread_local int t_heldQuitCode = 0;

// Returns a shared copy, so the record outlives its removal from the map while the caller still
// uses it.
std::shared_ptr<NativeWindow> ByHwnd(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_byHwnd.find(hwnd);
    return it == g_byHwnd.end() ? nullptr : it->second;
}

std::shared_ptr<NativeWindow> ByHandle(WindowHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_byHandle.find(handle);
    return it == g_byHandle.end() ? nullptr : it->second;
}

// nullptr for a handle with no live native window, so an absent parent or owner passes straight
// through to the Win32 calls.
HWND HwndOf(WindowHandle handle) {
    auto w = ByHandle(handle);
    return w ? w->hwnd : nullptr;
}

// Red is taken from bits 16 to 23, green from 8 to 15, blue from 0 to 7, and higher bits are
// dropped: 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
COLORREF ToColorRef(UiColor c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

LPARAM ClientPoint(HWND hwnd, LPARAM screen) {
    // The int16_t casts keep negative coordinates on monitors left of or above the primary: a
    // LOWORD of 0xFFF6 becomes -10.
    POINT p{static_cast<int16_t>(LOWORD(screen)), static_cast<int16_t>(HIWORD(screen))};
    ::ScreenToClient(hwnd, &p);
    return MakePointParam(p.x, p.y);
}

// ---- GIF animations

void StartAnimations(NativeWindow& w) {
    w.gifDue.clear();
    const DWORD now = ::GetTickCount();
    // Walks the tree depth-first, descending only into CVerticalLayoutUI and its subclasses.
    std::function<void(CControlUI*)> visit = [&](CControlUI* c) {
        if (auto* gif = dynamic_cast<CGifAnimUI*>(c)) {
            win32::SkinImage* image = w.images->Get(gif->GetBkImage().file);
            // A still or unreadable image gets no entry; an animated one starts at frame 0, due
            // after that frame's delay.
            if (image != nullptr && image->FrameCount() > 1) {
                w.paint.gifFrames[gif] = 0;
                w.gifDue[gif] = now + static_cast<DWORD>(image->delaysMs[0]);
            }
        }
        if (auto* layout = dynamic_cast<CVerticalLayoutUI*>(c)) {
            for (size_t i = 0; i < layout->GetCount(); ++i) visit(layout->GetItemAt(i));
        }
    };
    if (w.window->GetRoot() != nullptr) visit(w.window->GetRoot());
    // With no animated GIF no timer is set; otherwise it ticks about every 10 ms and each tick
    // advances only the animations whose time has come.
    if (!w.gifDue.empty()) ::SetTimer(w.hwnd, kGifTimer, 10, nullptr);
}

void StepAnimations(NativeWindow& w) {
    const DWORD now = ::GetTickCount();
    for (auto& [control, due] : w.gifDue) {
        const auto* gif = static_cast<const CGifAnimUI*>(control);
        // The signed difference survives the GetTickCount wrap: due 0xFFFFFFF0 and now 0x10 give
        // 0x20, positive, so the frame is due.
        if (!gif->IsPlaying() || static_cast<int32_t>(now - due) < 0) continue;
        win32::SkinImage* image = w.images->Get(gif->GetBkImage().file);
        int& frame = w.paint.gifFrames[control];
        // Wraps after the last frame: with 3 frames the order is 0, 1, 2, 0.
        frame = (frame + 1) % image->FrameCount();
        // The next due time counts from now, not from the old due time, so a late tick delays
        // later frames instead of skipping any.
        due = now + static_cast<DWORD>(image->delaysMs[frame]);
        const UiRect& r = gif->GetPos();
        RECT rc{r.left, r.top, r.right, r.bottom};
        ::InvalidateRect(w.hwnd, &rc, FALSE);
    }
}

// ---- painting (into a buffer, so nothing flickers)

void Paint(NativeWindow& w) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(w.hwnd, &ps);
    RECT client;
    ::GetClientRect(w.hwnd, &client);
    const int width = client.right, height = client.bottom;
    // A zero-size window, or one whose core window is gone, is only validated by BeginPaint and
    // EndPaint, not drawn.
    if (width > 0 && height > 0 && w.window != nullptr) {
        HDC mem = ::CreateCompatibleDC(dc);
        // The bitmap is made compatible with the window DC, because one compatible with the fresh
        // memory DC would be monochrome.
        HBITMAP buffer = ::CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = ::SelectObject(mem, buffer);
        {
            Gdiplus::Graphics g(mem);
            // The buffer spans the whole client area, so skin coordinates need no offset; the clip
            // limits drawing to the invalid part.
            g.SetClip(Gdiplus::Rect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                                    ps.rcPaint.bottom - ps.rcPaint.top));
            // White under the skin, so transparent parts of images show white rather than stale
            // buffer contents.
            g.Clear(Gdiplus::Color(255, 255, 255, 255));
            // The Graphics object is scoped so it lets go of the memory DC before BitBlt copies
            // from it.
            win32::PaintWindow(g, *w.window, *w.images, w.paint);
        }
        ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteObject(buffer);
        ::DeleteDC(mem);
    }
    ::EndPaint(w.hwnd, &ps);
}

void ApplyRegion(NativeWindow& w) {
    if (w.roundCorner.cx <= 0 || w.roundCorner.cy <= 0) return;
    RECT r;
    ::GetWindowRect(w.hwnd, &r);
    // The region is built at 0,0 in window coordinates, one pixel larger each way because a
    // round-rect region leaves out its right and bottom edges: a 400x300 window gets 0,0 to
    // 401,301.
    HRGN region = ::CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, w.roundCorner.cx,
                                       w.roundCorner.cy);
    ::SetWindowRgn(w.hwnd, region, TRUE);  // the system owns the region now
}

// ---- tool tips: one tool that follows the control under the mouse

void UpdateToolTip(NativeWindow& w, int x, int y) {
    if (w.window == nullptr || w.window->GetRoot() == nullptr) return;
    // Nothing changes while the mouse stays over the same control, or moves between controls
    // without tips.
    const CControlUI* at = w.window->GetRoot()->FindControlAt(x, y);
    const CControlUI* tip = at != nullptr && !at->GetToolTip().empty() ? at : nullptr;
    if (tip == w.tipControl) return;
    w.tipControl = tip;
    if (w.toolTip == nullptr) {
        // The tool tip is created once, with one subclassing tool of id 1 on this window; later
        // calls only move that tool's rectangle and change its text.
        w.toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        // TTF_SUBCLASS lets the tool tip watch the window's mouse messages itself, so none are
        // relayed to it.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = w.hwnd;
        ti.uId = 1;
        ti.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(w.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = w.hwnd;
    ti.uId = 1;
    std::wstring text = tip != nullptr ? tip->GetToolTip() : L"";
    // text must live until both synchronous sends below return.
    ti.lpszText = text.data();
    // With no tip control the rectangle stays empty, so the tool covers no area and nothing pops
    // up.
    if (tip != nullptr) {
        const UiRect& r = tip->GetPos();
        ti.rect = RECT{r.left, r.top, r.right, r.bottom};
    }
    ::SendMessageW(w.toolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageW(w.toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- the native edit field over a CEditUI while the user types

void EndEdit(NativeWindow& w) {
    if (w.edit == nullptr) return;
    // The fields are cleared before DestroyWindow, because destroying the focused field sends
    // EN_KILLFOCUS, which re-enters EndEdit and must find nothing left to do.
    HWND edit = std::exchange(w.edit, nullptr);
    CEditUI* control = std::exchange(w.editing, nullptr);
    w.paint.editing = nullptr;
    ::DestroyWindow(edit);
    if (w.editFont != nullptr) ::DeleteObject(std::exchange(w.editFont, nullptr));
    if (w.editBrush != nullptr) ::DeleteObject(std::exchange(w.editBrush, nullptr));
    // Repaints the control so its own text shows again where the field was.
    if (control != nullptr) control->Invalidate();
}

void BeginEdit(NativeWindow& w, CEditUI* control) {
    // Any open field is closed first, so each window has at most one.
    EndEdit(w);
    const UiRect r = control->GetPos();
    // Border plus 2, or 1 without a border: a border of 1 gives an inset of 3.
    const int inset = control->GetBorderSize() > 0 ? control->GetBorderSize() + 2 : 1;
    const WindowDescription& d = w.window->GetDescription();
    const FontInfo* f = control->GetFont() >= 0 ? d.FontById(control->GetFont()) : d.DefaultFont();
    // A missing font or a non-positive size falls back to 12, and the field is that size plus 6
    // high.
    const int size = f != nullptr && f->size > 0 ? f->size : 12;
    const int height = size + 6;
    // Centred vertically but never nearer the top than the inset: a 30-high control with size 12
    // and inset 3 gives r.top + max(3, (30 - 18) / 2) = r.top + 6.
    const int top = r.top + std::max(inset, (r.Height() - height) / 2);
    w.edit = ::CreateWindowExW(0, L"EDIT", control->GetText().c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               r.left + inset + 2, top, r.Width() - 2 * inset - 4, std::min(height, r.Height() - 2 * inset),
                               w.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), ::GetModuleHandleW(nullptr),
                               nullptr);
    // On failure the control stays unedited and no font or brush is made.
    if (w.edit == nullptr) return;
    w.editing = control;
    w.paint.editing = control;
    const std::wstring face = win32::ChooseFontFace(f != nullptr ? f->name : L"");
    // The negative height asks for a character height of size pixels rather than a cell height.
    w.editFont = ::CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
    ::SendMessageW(w.edit, WM_SETFONT, reinterpret_cast<WPARAM>(w.editFont), TRUE);
    // A nonzero native background wins over the skin's; zero means unset in both, and white is the
    // last fallback. EditColours picks the same colour.
    const UiColor back = control->GetNativeBkColor() != 0 ? control->GetNativeBkColor() : control->GetBkColor();
    w.editBrush = ::CreateSolidBrush(back != 0 ? ToColorRef(back) : RGB(255, 255, 255));
    ::SendMessageW(w.edit, EM_SETSEL, 0, -1);
    ::SetFocus(w.edit);
    control->Invalidate();
}

// The colours of the edit field: its control's, or light text on a dark field.
LRESULT EditColours(NativeWindow& w, HDC dc) {
    if (w.editing == nullptr) return 0;
    const UiColor back = w.editing->GetNativeBkColor() != 0 ? w.editing->GetNativeBkColor() : w.editing->GetBkColor();
    const COLORREF backRef = back != 0 ? ToColorRef(back) : RGB(255, 255, 255);
    // A text colour of 0 means unset, and the text is then chosen by the background's brightness.
    UiColor text = w.editing->GetTextColor();
    // Weights of 0.3, 0.6 and 0.1: a background of RGB(40, 40, 40) gives (120 + 240 + 40) / 10 =
    // 40, below 128, so the text is white.
    const int luma = (GetRValue(backRef) * 3 + GetGValue(backRef) * 6 + GetBValue(backRef)) / 10;
    ::SetTextColor(dc, text != 0 ? ToColorRef(text) : (luma < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0)));
    ::SetBkColor(dc, backRef);
    return reinterpret_cast<LRESULT>(w.editBrush);
}

// The whole text goes to the control on each change, so it already holds the result when the field
// is destroyed.
void OnEditChanged(NativeWindow& w) {
    if (w.edit == nullptr || w.editing == nullptr) return;
    const int length = ::GetWindowTextLengthW(w.edit);
    // One extra slot for GetWindowTextW's terminator, trimmed afterwards: a length of 5 allocates
    // 6 and resizes back to 5.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(w.edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    w.editing->TypeText(text);
}

// ---- the window procedure

LRESULT OnMouse(NativeWindow& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowImplBase& window = *w.window;
    // Signed, so positions left of or above the client area stay negative while the mouse is
    // captured.
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    if (msg == WM_MOUSEMOVE) {
        if (!w.trackingMouse) {
            // TME_LEAVE gives a single WM_MOUSELEAVE; the request is renewed on the first move
            // after each leave.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, w.hwnd, 0};
            w.trackingMouse = ::TrackMouseEvent(&track) != FALSE;
        }
        UpdateToolTip(w, x, y);
        return window.HandleMessage(kMsgMouseMove, wParam, MakePointParam(x, y));
    }
    if (msg == WM_MOUSELEAVE) {
        w.trackingMouse = false;
        // A move to (-1, -1), outside the client area, stands for the mouse leaving the window.
        return window.HandleMessage(kMsgMouseMove, 0, MakePointParam(-1, -1));
    }
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        CControlUI* at = window.GetRoot() != nullptr ? window.GetRoot()->FindControlAt(x, y) : nullptr;
        auto* edit = dynamic_cast<CEditUI*>(at);
        // A click on an enabled, writable CEditUI opens the native field and is not passed on to
        // the core.
        if (edit != nullptr && edit->IsEnabledInTree() && !edit->IsReadOnly()) {
            BeginEdit(w, edit);
            return 0;
        }
        EndEdit(w);
        ::SetCapture(w.hwnd);
        return window.HandleMessage(kMsgLButtonDown, wParam, MakePointParam(x, y));
    }
    ::ReleaseCapture();
    return window.HandleMessage(kMsgLButtonUp, wParam, MakePointParam(x, y));
}

// Reports the screen rectangle to the core and moves the shadow along; skipped once the core
// window is gone.
void Follow(NativeWindow& w) {
    if (w.window == nullptr) return;
    RECT r;
    ::GetWindowRect(w.hwnd, &r);
    w.window->OnNativeRectChanged(UiRect{r.left, r.top, r.right, r.bottom});
    if (w.shadow) w.shadow->Follow();
}

LRESULT Dispatch(NativeWindow& w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowImplBase& window = *w.window;
    switch (msg) {
        case WM_NCCALCSIZE: return 0;  // the client area is the whole window
        // Returning TRUE stops the system from drawing an inactive frame; a minimized window keeps
        // default handling.
        case WM_NCACTIVATE: return ::IsIconic(hwnd) ? ::DefWindowProcW(hwnd, msg, wParam, lParam) : TRUE;
        case WM_NCPAINT: return 0;
        // Nonzero claims the background as erased, since Paint covers the whole update area
        // itself.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(w); return 0;
        case WM_NCHITTEST: {
            const intptr_t hit = window.HandleMessage(kMsgNcHitTest, 0, ClientPoint(hwnd, lParam));
            // The core decides: its caption code makes the point drag the window, its client code
            // keeps it clickable, anything else is HTNOWHERE.
            return hit == kHitCaption ? HTCAPTION : hit == kHitClient ? HTCLIENT : HTNOWHERE;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            MONITORINFO mi{sizeof(mi)};
            if (::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) {
                // Maximizing fills the monitor's work area rather than the whole monitor, so the
                // taskbar stays visible; the position is relative to the monitor's origin.
                info->ptMaxPosition = POINT{mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
                info->ptMaxSize = POINT{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
            }
            return 0;
        }
        // The region is rebuilt for the new size before the core and the shadow hear of it.
        case WM_SIZE: ApplyRegion(w); Follow(w); return 0;
        case WM_MOVE: Follow(w); return 0;
        case WM_SHOWWINDOW:
        case WM_WINDOWPOSCHANGED:
            ::DefWindowProcW(hwnd, msg, wParam, lParam);
            if (w.shadow) w.shadow->Follow();
            return 0;
        case WM_CLOSE: return window.HandleMessage(kMsgClose, 0, 0);
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off before comparing; only SC_CLOSE
            // goes to the core.
            if ((wParam & 0xFFF0) == SC_CLOSE) return window.HandleMessage(kMsgSysCommand, wParam, lParam);
            return ::DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_KEYDOWN: return window.HandleMessage(kMsgKeyDown, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP: return OnMouse(w, msg, wParam, lParam);
        case WM_TIMER:
            if (wParam == kGifTimer) StepAnimations(w);
            return 0;
        case WM_CTLCOLOREDIT: return EditColours(w, reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            // EN_CHANGE keeps the control in step, and EN_KILLFOCUS ends the edit once focus
            // leaves the field.
            if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) OnEditChanged(w);
            if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) EndEdit(w);
            return 0;
        default: break;
    }
    // Messages from WM_USER up to 0x7FFF go to the core unchanged; WM_APP and above take default
    // handling.
    if (msg >= WM_USER && msg <= 0x7FFF) return window.HandleMessage(msg, wParam, lParam);
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<NativeWindow> w = ByHwnd(hwnd);
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no record and take default
    // handling. The record arrives as a pointer to CreateNativeWindow's shared_ptr, and copying it
    // makes the maps co-owners.
    if (msg == WM_NCCREATE && !w) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* fresh = static_cast<std::shared_ptr<NativeWindow>*>(create->lpCreateParams);
        w = *fresh;
        w->hwnd = hwnd;
        std::lock_guard<std::mutex> lock(g_mutex);
        g_byHwnd[hwnd] = w;
        g_byHandle[w->handle] = w;
    }
    // The maps let go of the record here, but the local w keeps it alive until this call returns.
    if (msg == WM_NCDESTROY && w) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_byHwnd.erase(hwnd);
        g_byHandle.erase(w->handle);
    }
    // Once DestroyNativeWindow has cleared window, each message, including the destroy messages,
    // takes default handling.
    if (!w || w->window == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return Dispatch(*w, hwnd, msg, wParam, lParam);
}

void RegisterWindowClass(const std::wstring& name) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class already registered under this name is reused as it is.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name.c_str(), &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
}

// ---- waking a thread's loop, also inside a native dialog

// Runs the toolkit's messages while a native dialog has the thread; a quit waits for it.
void DrainInsideDialog() {
    // Dispatches toolkit messages until none are left; a quit after the first held one is dropped.
    for (;;) {
        int code = 0;
        DispatchResult r = DispatchOneMessage(&code);
        if (r == DispatchResult::None) return;
        if (r == DispatchResult::Quit && !t_heldQuit) {
            t_heldQuit = true;
            t_heldQuitCode = code;
        }
    }
}

LRESULT CALLBACK WakeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kWakeMessage) {
        // Outside a native dialog the thread's own wait has already been woken by this post, and
        // its loop handles the queue.
        if (t_nativeDialogs > 0) DrainInsideDialog();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The window is created on the calling thread, so that thread's loop receives the wake posts.
HWND WakeWindowOfThisThread(ThreadQueue& queue) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_wakeWindows.find(&queue);
        if (it != g_wakeWindows.end()) return it->second;
    }
    // The class is registered once per process by this static's initializer.
    static bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WakeProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kWakeClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // HWND_MESSAGE makes a message-only window: never shown, but it receives posted messages.
    HWND hwnd = ::CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_wakeWindows[&queue] = hwnd;
    return hwnd;
}

// A native dialog runs its own loop: the toolkit's messages of the thread keep running,
// and a quit met meanwhile is put back afterwards.
class NativeDialogScope {
public:
    // Makes sure a wake window exists, so toolkit messages posted during the dialog interrupt its
    // loop.
    NativeDialogScope() {
        WakeWindowOfThisThread(*CurrentThreadQueue());
        ++t_nativeDialogs;
    }
    ~NativeDialogScope() {
        // Nested dialogs count up; only the outermost one's end reposts the held quit for the
        // thread's own loop.
        if (--t_nativeDialogs == 0 && t_heldQuit) {
            t_heldQuit = false;
            toolkit::PostQuitMessage(t_heldQuitCode);
        }
    }
};

class Win32Backend : public Backend {
public:
    Win32Backend() {
        Gdiplus::GdiplusStartupInput input;
        // A failed start is remembered so GdiplusShutdown only follows a successful one; the
        // common controls include the tool tip class.
        gdiplusReady_ = Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) == Gdiplus::Ok;
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
    }
    ~Win32Backend() override {
        if (gdiplusReady_) Gdiplus::GdiplusShutdown(gdiplusToken_);
    }

    bool CreateNativeWindow(WindowImplBase& window, const NativeWindowSpec& spec) override {
        RegisterWindowClass(spec.className);
        auto w = std::make_shared<NativeWindow>();
        w->handle = window.GetHWND();
        w->window = &window;
        w->images = std::make_unique<ImageCache>(window);
        WakeWindowOfThisThread(*CurrentThreadQueue());
        // Shown by the modal loop, once the skin is drawn at its size.
        const DWORD style = spec.style & ~(WS_VISIBLE | WS_CAPTION);
        HWND hwnd = ::CreateWindowExW(spec.exStyle, spec.className.c_str(), spec.title.c_str(), style,
                                      spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height(),
                                      HwndOf(spec.parent), nullptr, ::GetModuleHandleW(nullptr), &w);
        // If creation fails after WM_NCCREATE, the WM_NCDESTROY that follows removes the map
        // entries again.
        if (hwnd == nullptr) return false;
        // Borderless: no caption, children and siblings clipped; the frame is recomputed.
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }

    // The window pointer is cleared before DestroyWindow, so the messages it sends take default
    // handling; the edit field and tool tip go first.
    void DestroyNativeWindow(WindowHandle handle) override {
        auto w = ByHandle(handle);
        if (!w) return;
        EndEdit(*w);
        w->window = nullptr;  // the core's window is going: no message reaches it any more
        w->shadow.reset();
        if (w->toolTip != nullptr) ::DestroyWindow(std::exchange(w->toolTip, nullptr));
        ::DestroyWindow(w->hwnd);
    }

    void ShowNativeWindow(WindowHandle handle, ShowCommand command) override {
        HWND hwnd = HwndOf(handle);
        if (hwnd == nullptr) return;
        int show = SW_SHOWNORMAL;
        switch (command) {
            case ShowCommand::Hide: show = SW_HIDE; break;
            case ShowCommand::Normal: show = SW_SHOWNORMAL; break;
            case ShowCommand::Minimize: show = SW_MINIMIZE; break;
            case ShowCommand::Maximize: show = SW_MAXIMIZE; break;
            case ShowCommand::Restore: show = SW_RESTORE; break;
        }
        ::ShowWindow(hwnd, show);
        // A normal show paints at once instead of waiting for WM_PAINT in the queue.
        if (command == ShowCommand::Normal) ::UpdateWindow(hwnd);
    }

    void SetNativeWindowRect(WindowHandle handle, const UiRect& r) override {
        if (HWND hwnd = HwndOf(handle)) {
            ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    // The icon is loaded from the executable's resources at the system's large and small sizes;
    // LR_SHARED leaves the icons to the system.
    void SetNativeWindowIcon(WindowHandle handle, int resourceNumber, const void*, size_t) override {
        HWND hwnd = HwndOf(handle);
        if (hwnd == nullptr) return;
        HINSTANCE module = ::GetModuleHandleW(nullptr);
        auto load = [&](int metricX, int metricY) {
            return static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(resourceNumber), IMAGE_ICON,
                                                   ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY),
                                                   LR_DEFAULTCOLOR | LR_SHARED));
        };
        if (HICON big = load(SM_CXICON, SM_CYICON)) ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        if (HICON little = load(SM_CXSMICON, SM_CYSMICON)) {
            ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
        }
    }

    void ApplyWindowLook(WindowHandle handle, const WindowDescription& description) override {
        auto w = ByHandle(handle);
        if (!w || w->window == nullptr) return;
        w->roundCorner = description.roundCorner;
        ApplyRegion(*w);
        if (description.showShadow) {
            // shadow.png is used when the description names no image; a shadow that fails to
            // create leaves the window without one.
            const std::wstring file = description.shadowImage.empty() ? L"shadow.png" : description.shadowImage;
            auto shadow = std::make_unique<Shadow>();
            const UiRect& c = description.shadowCorner;
            if (shadow->Create(w->hwnd, w->images->Get(file), RECT{c.left, c.top, c.right, c.bottom})) {
                w->shadow = std::move(shadow);
            }
        }
        // Animations restart for the current control tree.
        StartAnimations(*w);
        // A window with a control named BtnOk takes keyboard focus, so its keys reach Dispatch.
        if (w->window->ControlByName(L"BtnOk") != nullptr) ::SetFocus(w->hwnd);
    }

    UiRect GetWorkArea(WindowHandle handle) override {
        HWND hwnd = HwndOf(handle);
        // Handle 0 or an unknown handle uses the primary monitor; failing monitor info falls back
        // to the system work area.
        HMONITOR monitor = hwnd != nullptr ? ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                                           : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO mi{sizeof(mi)};
        if (!::GetMonitorInfoW(monitor, &mi)) {
            RECT r{};
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
            return UiRect{r.left, r.top, r.right, r.bottom};
        }
        return UiRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
    }

    bool GetNativeWindowRect(WindowHandle handle, UiRect* out) override {
        HWND hwnd = HwndOf(handle);
        RECT r;
        if (hwnd == nullptr || !::GetWindowRect(hwnd, &r)) return false;
        *out = UiRect{r.left, r.top, r.right, r.bottom};
        return true;
    }

    void EnableNativeWindow(WindowHandle handle, bool enable) override {
        if (HWND hwnd = HwndOf(handle)) ::EnableWindow(hwnd, enable ? TRUE : FALSE);
    }

    void FocusNativeWindow(WindowHandle handle) override {
        if (HWND hwnd = HwndOf(handle)) {
            ::SetForegroundWindow(hwnd);
            ::SetFocus(hwnd);
        }
    }

    UiRect DefaultWindowRect(int width, int height) override {
        UiRect area = GetWorkArea(0);
        // Each call steps 30 px down and right from 40, cycling after 8: offsets 40, 70, up to
        // 250, then 40 again.
        const int offset = 40 + 30 * (nextOffset_++ % 8);  // cascades like the system's default
        if (width <= 0) width = 320;
        if (height <= 0) height = 240;
        return UiRect{area.left + offset, area.top + offset, area.left + offset + width, area.top + offset + height};
    }

    void Invalidate(WindowHandle handle, const UiRect& r) override {
        if (HWND hwnd = HwndOf(handle)) {
            RECT rc{r.left, r.top, r.right, r.bottom};
            ::InvalidateRect(hwnd, &rc, FALSE);
        }
    }

    void WaitForMessages(ThreadQueue& queue, std::chrono::milliseconds timeout) override {
        WakeWindowOfThisThread(queue);  // before the check: a later push wakes the wait below
        if (queue.PendingCount() > 0) return;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeout.count()), QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A system quit goes to the toolkit's queue and ends the wait, so the toolkit's loop
            // sees it.
            if (msg.message == WM_QUIT) {
                toolkit::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (RouteKeyFromEdit(msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            // Stops draining as soon as a toolkit message is queued, so toolkit work is not held
            // up by native messages.
            if (queue.PendingCount() > 0) return;
        }
    }

    void WakeThread(ThreadQueue& queue) override {
        HWND hwnd = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_wakeWindows.find(&queue);
            if (it != g_wakeWindows.end()) hwnd = it->second;
        }
        // A queue whose thread has no wake window yet is not woken; WaitForMessages looks at the
        // queue again after creating one.
        if (hwnd != nullptr) ::PostMessageW(hwnd, kWakeMessage, 0, 0);
    }

    platform::DialogResult ShowMessageBox(const platform::MessageBoxRequest& request, WindowHandle owner) override {
        UINT flags = request.buttons == platform::DialogButtons::OkCancel ? MB_OKCANCEL : MB_OK;
        switch (request.icon) {
            case platform::DialogIcon::None: break;
            case platform::DialogIcon::Error: flags |= MB_ICONERROR; break;
            case platform::DialogIcon::Warning: flags |= MB_ICONWARNING; break;
            case platform::DialogIcon::Information: flags |= MB_ICONINFORMATION; break;
        }
        HWND ownerHwnd = HwndOf(owner);
        // Without an owner the box brings itself to the foreground.
        if (ownerHwnd == nullptr) flags |= MB_SETFOREGROUND;
        NativeDialogScope scope;
        const int answer = ::MessageBoxW(ownerHwnd, request.text.c_str(), request.caption.c_str(), flags);
        // Any answer but IDOK, including closing the box, counts as Cancel.
        return answer == IDOK ? platform::DialogResult::Ok : platform::DialogResult::Cancel;
    }

    bool BrowseForFolder(const std::wstring& title, std::wstring* chosen, WindowHandle owner) override {
        const HRESULT com = ::OleInitialize(nullptr);  // the new dialog style needs OLE
        wchar_t display[MAX_PATH] = {};
        BROWSEINFOW info{};
        info.hwndOwner = HwndOf(owner);
        info.pszDisplayName = display;
        info.lpszTitle = title.c_str();
        info.ulFlags = BIF_NEWDIALOGSTYLE;
        bool ok = false;
        {
            NativeDialogScope scope;
            if (PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info); item != nullptr) {
                wchar_t path[MAX_PATH] = {};
                // A virtual folder has no path: nothing is chosen.
                if (::SHGetPathFromIDListW(item, path) && path[0] != L'\0') {
                    // A null chosen still reports success.
                    if (chosen != nullptr) *chosen = path;
                    ok = true;
                }
                ::CoTaskMemFree(item);
            }
        }
        // SUCCEEDED also covers S_FALSE, when OLE was already initialised on the thread, which
        // needs this matching call too.
        if (SUCCEEDED(com)) ::OleUninitialize();
        return ok;
    }

private:
    // Enter and Escape in the edit field end the typing and go on to the window's keys.
    static bool RouteKeyFromEdit(const MSG& msg) {
        if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return false;
        // Only Enter or Escape aimed at the open field of a known window qualifies; the field's
        // parent is the skin window.
        auto w = ByHwnd(::GetParent(msg.hwnd));
        if (!w || w->edit != msg.hwnd || w->window == nullptr) return false;
        EndEdit(*w);
        ::SetFocus(w->hwnd);
        // The key reaches the core after the field is closed and focus is back on the window.
        w->window->HandleMessage(kMsgKeyDown, msg.wParam, msg.lParam);
        return true;
    }

    ULONG_PTR gdiplusToken_ = 0;
    bool gdiplusReady_ = false;
    int nextOffset_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }

}  // namespace toolkit
