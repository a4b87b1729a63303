// Conversions between narrow bytes, UTF-8, code page 936 and wide text.
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/CodePage.h"
#include "support/TextUtil.h"

namespace {

// Largest Unicode scalar value; both decoders reject any value above it, so every character they
// pass on fits in four UTF-8 bytes.
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Surrogate code points are not scalar values. DecodeOne rejects them when they are encoded in
// UTF-8, and NextCodePoint rejects any that are not part of a joined pair.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One UTF-8 sequence from text[*pos]; advances *pos. nullopt when it is malformed.
std::optional<char32_t> DecodeOne(std::string_view text, size_t* pos) {
    // The lead byte fixes the sequence length and gives the first payload bits. C0 and C1 are left
    // out because they could only start an overlong form of a value below 0x80. Example: E4 B8 AD
    // gives c = 0x4 from E4, then 0x138 after B8, then 0x4E2D after AD, which is not below 0x800,
    // so it is accepted.
    const auto lead = static_cast<unsigned char>(text[*pos]);
    size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80) {
        ++*pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;  // a stray continuation byte, C0/C1 or F5-FF
    }
    // The callers loop only while *pos < size, so this cannot underflow. A sequence cut short by
    // the end of the text is rejected before any byte past the end is read.
    if (text.size() - *pos < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[*pos + i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms that E0 and F0 leads still allow (E0 80 80 gives 0). The
    // upper limit rejects F4 90 and higher, and the surrogate test rejects ED A0 and higher. *pos
    // moves only on success.
    if (c < minimum || c > kMaxCodePoint || IsSurrogate(c)) return std::nullopt;
    *pos += length;
    return c;
}

// Where wchar_t has 16 bits, a value above U+FFFF is split into a pair. Example: U+1F600 minus
// 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
void AppendWide(std::wstring* out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out->push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out->push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
            return;
        }
    }
    out->push_back(static_cast<wchar_t>(c));
}

// The code point at text[*pos] (joining a surrogate pair where wchar_t has 16 bits);
// nullopt for a lone surrogate or a value beyond Unicode.
std::optional<char32_t> NextCodePoint(std::wstring_view text, size_t* pos) {
    char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[*pos]));
    ++*pos;
    if constexpr (sizeof(wchar_t) == 2) {
        // A pair is joined only when a low surrogate follows the high one. A high surrogate at the
        // end of the text, or one followed by anything else, falls through to the surrogate check
        // and fails. Where wchar_t has 32 bits, every surrogate value fails.
        if (c >= 0xD800 && c <= 0xDBFF && *pos < text.size()) {
            const auto low = static_cast<char32_t>(text[*pos]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++*pos;
                return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
        }
    }
    if (c > kMaxCodePoint || IsSurrogate(c)) return std::nullopt;
    return c;
}

// c comes from NextCodePoint, so it is a valid scalar value at most U+10FFFF. The byte count is
// chosen only from its range.
void AppendUtf8(std::string* out, char32_t c) {
    auto put = [out](char32_t b) { out->push_back(static_cast<char>(b)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::wstring NarrowToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    // Each byte is cast to unsigned char first, so bytes 0x80-0xFF become characters U+0080-U+00FF
    // instead of negative values.
    for (char b : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b)));
    return out;
}

std::string WideToNarrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<std::make_unsigned_t<wchar_t>>(c);
        // One character out of range empties the whole result, so an empty return looks the same
        // for failure and for empty input.
        if (code > 0xFF) return {};
        out.push_back(static_cast<char>(code));
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = DecodeOne(text, &pos);
        // The first malformed sequence throws away everything decoded so far. The reserve is
        // enough because no sequence yields more wide characters than it has bytes.
        if (!c) return {};
        AppendWide(&out, *c);
    }
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = NextCodePoint(text, &pos);
        if (!c) return {};
        AppendUtf8(&out, *c);
    }
    return out;
}

std::string WideToChs(std::wstring_view text) {
    // The platform converter takes owning strings, so the view is copied.
    return platform::WideToCodePage(std::wstring(text), platform::kCodePageChs);
}

std::wstring ChsToWide(std::string_view text) {
    return platform::CodePageToWide(std::string(text), platform::kCodePageChs);
}

std::string AnsiToUtf8(std::string_view text) {
    // A conversion failure and an empty conversion both end in an empty string.
    if (text.empty()) return {};
    const std::wstring wide = platform::CodePageToWide(std::string(text), platform::kCodePageAnsi);
    return wide.empty() ? std::string() : WideToUtf8(wide);
}
