/*
 * Reads image dimensions and GIF frame counts from the file structure without decoding pixels.
 * ReadImageInfo picks a reader from the leading signature. Each reader walks its format's blocks
 * using the byte helpers, which do no bounds checks and rely on each caller having checked the
 * size first.
 */
#include "toolkit/ImageInfo.h"

#include <cstdint>

namespace toolkit {
namespace {

uint32_t Byte(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }
uint32_t Be16(std::string_view b, size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
uint32_t Be32(std::string_view b, size_t i) { return Be16(b, i) << 16 | Be16(b, i + 2); }
uint32_t Le16(std::string_view b, size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }

bool ReadPng(std::string_view b, ImageInfo* out) {
    // IHDR is the chunk type at offset 12; the big-endian width and height follow at 16 and 20, so
    // 24 bytes cover both.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
    uint32_t w = Be32(b, 16), h = Be32(b, 20);
    // The limits keep both values positive after the cast to int.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    *out = ImageInfo{ImageFormat::Png, static_cast<int>(w), static_cast<int>(h), 1};
    return true;
}

// Skips data sub-blocks starting at pos; returns the position after the terminator or 0.
size_t SkipSubBlocks(std::string_view b, size_t pos) {
    while (pos < b.size()) {
        size_t len = Byte(b, pos);
        pos += 1;
        if (len == 0) return pos;
        // pos may jump past the end; the loop then exits and reports 0.
        pos += len;
    }
    return 0;
}

bool ReadGif(std::string_view b, ImageInfo* out) {
    if (b.size() < 13) return false;
    // The logical screen width and height are little-endian at offsets 6 and 8; frames start at 0
    // and are counted below.
    ImageInfo info{ImageFormat::Gif, static_cast<int>(Le16(b, 6)), static_cast<int>(Le16(b, 8)), 0};
    size_t pos = 13;
    uint32_t flags = Byte(b, 10);
    // The global colour table holds 3 * 2^(n+1) bytes, where n is the low three bits; n = 7 gives
    // 768 bytes.
    if (flags & 0x80) pos += 3u * (1u << ((flags & 7) + 1));
    while (pos < b.size()) {
        uint32_t tag = Byte(b, pos);
        if (tag == 0x3B) break;  // trailer
        if (tag == 0x21) {       // extension: label, then sub-blocks
            if (pos + 2 > b.size()) return false;
            pos = SkipSubBlocks(b, pos + 2);
        } else if (tag == 0x2C) {  // image descriptor, optional local table, LZW data
            if (pos + 10 > b.size()) return false;
            uint32_t local = Byte(b, pos + 9);
            pos += 10;
            if (local & 0x80) pos += 3u * (1u << ((local & 7) + 1));
            // The byte after the descriptor and local table is the LZW minimum code size; the
            // image data sub-blocks follow it.
            pos = pos + 1 < b.size() ? SkipSubBlocks(b, pos + 1) : 0;
            ++info.frames;
        } else {
            return false;
        }
        if (pos == 0) return false;
    }
    if (info.width <= 0 || info.height <= 0 || info.frames == 0) return false;
    *out = info;
    return true;
}

bool ReadJpeg(std::string_view b, ImageInfo* out) {
    // Starts after the 2-byte SOI marker. Each segment is FF, a marker byte and a big-endian
    // length that counts itself, so the next one starts 2 + len further on.
    size_t pos = 2;
    while (pos + 9 < b.size()) {
        if (Byte(b, pos) != 0xFF) return false;
        uint32_t marker = Byte(b, pos + 1);
        uint32_t len = Be16(b, pos + 2);
        // SOF markers are C0 to CF except C4, C8 and CC. Height is at pos+5 and width at pos+7;
        // the loop bound keeps pos+8 in range.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC;
        if (sof) {
            *out = ImageInfo{ImageFormat::Jpeg, static_cast<int>(Be16(b, pos + 7)),
                             static_cast<int>(Be16(b, pos + 5)), 1};
            return out->width > 0 && out->height > 0;
        }
        pos += 2 + len;
    }
    return false;
}

}  // namespace

bool ReadImageInfo(std::string_view bytes, ImageInfo* out) {
    // The signatures decide the format; anything else is rejected without further reading.
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return ReadPng(bytes, out);
    if (bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF89a" || bytes.substr(0, 6) == "GIF87a"))
        return ReadGif(bytes, out);
    if (bytes.size() >= 4 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8) return ReadJpeg(bytes, out);
    return false;
}

}  // namespace toolkit
