#pragma once
// Size and frame count of the skin's images (PNG, GIF, JPEG), read from their headers; the
// toolkit needs them for autosize and to know whether an animation has frames.
#include <string_view>

namespace toolkit {

enum class ImageFormat { Unknown, Png, Gif, Jpeg };

struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    int frames = 0;  // GIF: the image blocks; a still image: 1
};

// false when the bytes are no image of these formats or are cut short.
bool ReadImageInfo(std::string_view bytes, ImageInfo* out);

}  // namespace toolkit
