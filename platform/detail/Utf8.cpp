/*
 * Converts between wide text and UTF-8 so that any byte string survives the round trip. FromUtf8
 * walks the bytes with SequenceLength, which accepts well-formed sequences only. A byte that
 * starts no such sequence becomes U+DC00 plus its value, and decoding resumes at the next byte.
 * ToUtf8 turns those characters back into their single bytes and writes other surrogates and
 * out-of-range values as U+FFFD. It encodes everything else with AppendCodePoint.
 */
#include "platform/detail/Utf8.h"

#include <cstdint>

namespace platform::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Bytes below 0x80 always decode, so an escaped byte lies in 0x80..0xFF and its character in this
// range.
constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For U+20AC, 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed sequence starting at i, 0 when it is not one.
size_t SequenceLength(std::string_view s, size_t i, char32_t* value) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t c;
    if (b0 < 0x80) {
        *value = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is refused, and its lead byte is escaped.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Each continuation byte must have the form 10xxxxxx; its six low bits are shifted into c.
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
        // E0 80 80 decodes to 0 with len 3 and is refused, so each of its three bytes is then
        // escaped on its own.
        return 0;
    }
    *value = c;
    return len;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(static_cast<uint32_t>(wc));
        // c - 0xDC00 restores the byte: U+DCE9 becomes 0xE9.
        if (c >= kEscapeFirst && c <= kEscapeLast) {
            out += static_cast<char>(c - 0xDC00);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            AppendCodePoint(out, kReplacement);
        } else {
            AppendCodePoint(out, c);
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t len = SequenceLength(bytes, i, &c);
        if (len == 0) {
            out += static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += len;
        }
    }
    return out;
}

}  // namespace platform::detail
