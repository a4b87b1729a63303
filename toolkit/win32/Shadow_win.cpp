/*
 * Draws a drop shadow as a separate layered, click-through, non-activating popup that reaches
 * margin_ pixels beyond its owner on every side. Create sets it up once with a nine-slice image,
 * and Follow tracks the owner. Follow repaints through Redraw only when the needed size differs
 * from drawn_. The destructor destroys the popup.
 */
#include "toolkit/win32/detail/Shadow.h"

#include "toolkit/win32/detail/Painter.h"

namespace toolkit::win32 {
namespace {

const wchar_t kShadowClass[] = L"OrvaneShadowWnd";

void RegisterShadowClass() {
    // The static initializer runs a single time per process, even with concurrent callers, so the
    // class is registered once.
    static bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kShadowClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)done;
}

}  // namespace

Shadow::~Shadow() {
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

bool Shadow::Create(HWND owner, SkinImage* image, const RECT& corner) {
    if (image == nullptr || hwnd_ != nullptr) return false;
    RegisterShadowClass();
    owner_ = owner;
    image_ = image;
    corner_ = corner;
    // Zero corners default to a third of the image's shorter side, at least 1: a 30x24 image gives
    // 8 on each side. The margin is the largest corner.
    if (corner_.left == 0 && corner_.top == 0 && corner_.right == 0 && corner_.bottom == 0) {
        const int third = std::max(1, std::min(image->Width(), image->Height()) / 3);
        corner_ = RECT{third, third, third, third};
    }
    margin_ = static_cast<int>(std::max({corner_.left, corner_.top, corner_.right, corner_.bottom}));
    hwnd_ = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kShadowClass, L"",
                              WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return hwnd_ != nullptr;
}

void Shadow::Redraw(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, the row order GDI+ writes in.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr) {
        HGDIOBJ old = ::SelectObject(mem, dib);
        {
            // The GDI+ bitmap wraps the DIB's own pixels as premultiplied 32-bit, 4 bytes per
            // pixel. The enclosing scope ends it before the DIB is handed on and deleted.
            Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
            Gdiplus::Graphics g(&target);
            g.Clear(Gdiplus::Color(0, 0, 0, 0));
            DrawSkinImage(g, *image_->bitmap, Gdiplus::Rect(0, 0, width, height),
                          Gdiplus::Rect(0, 0, image_->Width(), image_->Height()), corner_);
        }
        RECT r{};
        ::GetWindowRect(owner_, &r);
        POINT at{r.left - margin_, r.top - margin_};
        POINT origin{0, 0};
        SIZE size{width, height};
        // Per-pixel alpha from the image, at full overall opacity, decides how the shadow blends
        // with what lies below it.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(hwnd_, screen, &at, &size, mem, &origin, 0, &blend, ULW_ALPHA);
        ::SelectObject(mem, old);
        ::DeleteObject(dib);
    }
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    drawn_ = SIZE{width, height};
}

void Shadow::Follow() {
    if (hwnd_ == nullptr) return;
    if (!::IsWindowVisible(owner_) || ::IsIconic(owner_)) {
        ::ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    RECT r{};
    ::GetWindowRect(owner_, &r);
    // An owner of 400x300 with a margin of 8 needs a 416x316 shadow.
    const int width = r.right - r.left + 2 * margin_, height = r.bottom - r.top + 2 * margin_;
    if (width != drawn_.cx || height != drawn_.cy) Redraw(width, height);
    // Just below the window it belongs to.
    ::SetWindowPos(hwnd_, owner_, r.left - margin_, r.top - margin_, width, height,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE);
}

}  // namespace toolkit::win32
