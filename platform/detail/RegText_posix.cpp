/*
 * Turns the bytes of a hive file into wide text and back, and remembers which of the four forms
 * the bytes came in. DecodeRegText picks the form from the leading byte-order mark and strips it.
 * For UTF-16 it also sets aside a final unpaired byte in oddByte. EncodeRegText puts back the same
 * mark, the re-encoded text and that byte, in that order. UTF-8 goes through FromUtf8 and ToUtf8,
 * and UTF-16 through the local FromUtf16 and ToUtf16, which keep lone surrogates as single units.
 */
#include "platform/detail/RegText.h"

#include "platform/detail/Utf8.h"

namespace platform::detail {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u < 0xE000; }

// Pairs become one character; a surrogate without its partner stays a unit of its own,
// so it is written back as it was read.
std::wstring FromUtf16(std::string_view bytes, bool bigEndian) {
    auto unitAt = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // Big-endian takes the first byte as the high one: bytes 12 34 give 0x1234 big-endian and
        // 0x3412 little-endian.
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::wstring out;
    out.reserve(bytes.size() / 2);
    // The i + 1 bound stops before a lone last byte, which DecodeRegText has already moved into
    // oddByte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = unitAt(i);
        // The i + 3 bound makes sure a whole second unit follows before it is read. Example: D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            out += static_cast<wchar_t>(unit);
        }
    }
    return out;
}

std::string ToUtf16(std::wstring_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    auto addUnit = [&](unsigned unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (wchar_t wc : text) {
        const auto c = static_cast<unsigned>(wc);
        // A value past U+10FFFF has no UTF-16 form and is written as U+FFFD. A lone surrogate
        // falls to the last branch and is written as the unit it was.
        if (c > 0x10FFFF) {
            addUnit(0xFFFD);
        } else if (c > 0xFFFF) {
            // For U+1F600, 0xF600 >> 10 = 0x3D gives D83D and 0xF600 & 0x3FF = 0x200 gives DE00.
            addUnit(0xD800 + ((c - 0x10000) >> 10));
            addUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            addUnit(c);
        }
    }
    return out;
}

}  // namespace

RegText DecodeRegText(std::string_view bytes) {
    RegText result;
    // substr on fewer than two bytes gives a shorter view, so an empty or one-byte input is
    // decoded as plain UTF-8.
    const bool le = bytes.substr(0, 2) == kUtf16LeBom;
    if (le || bytes.substr(0, 2) == kUtf16BeBom) {
        result.encoding = le ? RegEncoding::Utf16Le : RegEncoding::Utf16Be;
        std::string_view units = bytes.substr(2);
        if (units.size() % 2 != 0) {
            // The byte is kept apart so that the UTF-16 decoder sees whole units only.
            result.oddByte = std::string(units.substr(units.size() - 1));
            units.remove_suffix(1);
        }
        result.text = FromUtf16(units, !le);
    } else if (bytes.substr(0, 3) == kUtf8Bom) {
        result.encoding = RegEncoding::Utf8Bom;
        result.text = FromUtf8(bytes.substr(3));
    } else {
        result.text = FromUtf8(bytes);
    }
    return result;
}

std::string EncodeRegText(std::wstring_view text, RegEncoding encoding, std::string_view oddByte) {
    switch (encoding) {
        case RegEncoding::Utf8: return ToUtf8(text);
        case RegEncoding::Utf8Bom: return std::string(kUtf8Bom) + ToUtf8(text);
        case RegEncoding::Utf16Le: return std::string(kUtf16LeBom) + ToUtf16(text, false) + std::string(oddByte);
        case RegEncoding::Utf16Be: return std::string(kUtf16BeBom) + ToUtf16(text, true) + std::string(oddByte);
    }
    // Reached for a value outside the four enumerators; the text is then written as UTF-8 without
    // a mark.
    return ToUtf8(text);
}

}  // namespace platform::detail
