#pragma once
// The drop shadow around a window: a layered window drawn from the skin's shadow image as a
// nine-grid, kept just below the window and moved with it.
#include "toolkit/win32/detail/Gdi.h"
#include "toolkit/win32/detail/ImageCache.h"

namespace toolkit::win32 {

class Shadow {
public:
    Shadow() = default;
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // corner: the image's nine-grid (empty: a third of the image on each side).
    bool Create(HWND owner, SkinImage* image, const RECT& corner);
    // Follows the owner's rectangle, visibility and place in the z-order.
    void Follow();
    HWND Handle() const { return hwnd_; }

private:
    void Redraw(int width, int height);

    HWND owner_ = nullptr;
    HWND hwnd_ = nullptr;
    SkinImage* image_ = nullptr;
    RECT corner_{};
    int margin_ = 0;
    SIZE drawn_{};
};

}  // namespace toolkit::win32
