#pragma once
// The skin images of one window, decoded once by GDI+. A missing or undecodable image is
// logged once and drawn as nothing. GIF frames keep their own delays.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/win32/detail/Gdi.h"

namespace toolkit {
class WindowImplBase;
}

namespace toolkit::win32 {

struct SkinImage {
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    std::vector<int> delaysMs;  // one per frame; a still image has one frame
    int Width() const { return static_cast<int>(bitmap->GetWidth()); }
    int Height() const { return static_cast<int>(bitmap->GetHeight()); }
    int FrameCount() const { return static_cast<int>(delaysMs.size()); }
};

class ImageCache {
public:
    explicit ImageCache(const WindowImplBase& window) : window_(window) {}
    // nullptr when the file is missing or no image GDI+ can read.
    SkinImage* Get(const std::wstring& file);

private:
    const WindowImplBase& window_;
    std::map<std::wstring, std::unique_ptr<SkinImage>> images_;
};

}  // namespace toolkit::win32
