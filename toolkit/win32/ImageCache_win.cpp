/*
 * Loads skin images by file name through the window's ReadSkinFile and decodes them with GDI+.
 * Each result, failures included, stays in images_ for as long as the cache lives. Every decoded
 * image carries one delay in milliseconds per frame.
 */
#include "toolkit/win32/detail/ImageCache.h"

#include "toolkit/win32/detail/Gdi.h"

#include <shlwapi.h>

#include "support/Log.h"
#include "toolkit/WindowImplBase.h"

namespace toolkit::win32 {
namespace {

constexpr PROPID kFrameDelayTag = 0x5100;  // PropertyTagFrameDelay, in 1/100 s
constexpr int kSlowestBrowserDelayMs = 100;  // what a zero delay plays at

std::vector<int> FrameDelays(Gdiplus::Bitmap& bitmap) {
    GUID dimension = Gdiplus::FrameDimensionTime;
    // Still images report no time frames and are treated as a single frame.
    UINT frames = bitmap.GetFrameCount(&dimension);
    if (frames == 0) frames = 1;
    std::vector<int> delays(frames, kSlowestBrowserDelayMs);
    UINT size = bitmap.GetPropertyItemSize(kFrameDelayTag);
    if (size == 0) return delays;
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (bitmap.GetPropertyItem(kFrameDelayTag, size, item) != Gdiplus::Ok) return delays;
    // Each delay is a 4-byte value. Only as many are read as both the frame count and the property
    // hold, and the rest keep the default.
    const UINT count = std::min<UINT>(frames, item->length / 4);
    const auto* values = static_cast<const uint32_t*>(item->value);
    // A stored 5 gives 50 ms; a stored 0 or 1 gives 100 ms.
    for (UINT i = 0; i < count; ++i) {
        // Below 20 ms a frame is shown for 100 ms, as browsers do.
        delays[i] = values[i] < 2 ? kSlowestBrowserDelayMs : static_cast<int>(values[i]) * 10;
    }
    return delays;
}

std::unique_ptr<SkinImage> Decode(const std::string& bytes) {
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (stream == nullptr) return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream);
    stream->Release();
    if (bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0) return nullptr;
    auto image = std::make_unique<SkinImage>();
    image->delaysMs = FrameDelays(*bitmap);
    image->bitmap = std::move(bitmap);
    return image;
}

}  // namespace

SkinImage* ImageCache::Get(const std::wstring& file) {
    if (file.empty()) return nullptr;
    auto it = images_.find(file);
    if (it != images_.end()) return it->second.get();
    std::string bytes;
    std::unique_ptr<SkinImage> image;
    if (window_.ReadSkinFile(file, &bytes) && !bytes.empty()) image = Decode(bytes);
    // A failed image is stored as null too. It is logged once, and later lookups return null
    // without reading the file again. An empty name returns null before the map is touched.
    if (!image) {
        WriteLog(LogLevel::Error, L"", __LINE__, L"ImageCache::Get", L"skin image %ls is missing or unreadable",
                 file.c_str());
    }
    SkinImage* raw = image.get();
    images_.emplace(file, std::move(image));
    return raw;
}

}  // namespace toolkit::win32
