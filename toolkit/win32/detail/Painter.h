#pragma once
// Draws a window's control tree with GDI+ into a buffer the size of the client area.
#include <map>

#include "toolkit/win32/detail/Gdi.h"
#include "toolkit/win32/detail/ImageCache.h"

namespace toolkit {
class CControlUI;
class WindowImplBase;
}  // namespace toolkit

namespace toolkit::win32 {

struct PaintState {
    std::map<const CControlUI*, int> gifFrames;  // the frame each animation shows
    const CControlUI* editing = nullptr;         // under a native edit field: text not drawn
};

void PaintWindow(Gdiplus::Graphics& g, const WindowImplBase& window, ImageCache& images, const PaintState& state);

// Draws an image into dest: the source part (all of it when empty), the corners of the
// nine-grid unstretched.
void DrawSkinImage(Gdiplus::Graphics& g, Gdiplus::Bitmap& bitmap, const Gdiplus::Rect& dest,
                   const Gdiplus::Rect& source, const RECT& corner);

}  // namespace toolkit::win32
