/*
 * Reads and writes string data of the export format in two shapes: a quoted text with backslash
 * escapes, or a hex(1): or hex(2): list of UTF-16LE bytes. EncodeRegString uses the hex shape when
 * the text holds a character below U+0020, and the quoted shape otherwise. DecodeRegString tells
 * the two shapes apart by how the data begins, and DecodeRegExpandString accepts hex(2): only.
 * Both hex readers share DecodeHexString, which collects bytes, pairs them into little-endian
 * units and joins surrogate pairs. EncodeHexString splits code points above U+FFFF back into
 * pairs.
 */
#include "platform/detail/RegValue.h"

namespace platform::detail {
namespace {

constexpr wchar_t kHexString[] = L"hex(1):";
// sizeof counts the terminating L'\0', so the - 1 leaves the seven characters of the prefix.
constexpr size_t kHexStringLength = sizeof(kHexString) / sizeof(wchar_t) - 1;
constexpr wchar_t kHexExpandString[] = L"hex(2):";
constexpr size_t kHexExpandStringLength = sizeof(kHexExpandString) / sizeof(wchar_t) - 1;

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// A terminating zero, when present, is not part of the text.
bool DecodeHexString(const std::wstring& data, size_t prefixLength, std::wstring* out) {
    std::wstring bytes;
    int pending = -1;
    // Starting after the prefix matters because the e of hex is itself a hex digit and would
    // otherwise be read as a nibble.
    for (size_t i = prefixLength; i < data.size(); ++i) {
        const int d = HexDigit(data[i]);
        if (d < 0) continue;  // commas, continuation backslashes, line breaks
        if (pending < 0) {
            pending = d;
        } else {
            // The first digit of a pair is the high nibble, so 4 then 1 gives the byte 0x41.
            bytes += static_cast<wchar_t>(pending * 16 + d);
            pending = -1;
        }
    }
    // An odd byte count cannot form whole UTF-16 units, so the data counts as malformed.
    if (bytes.size() % 2 != 0) return false;
    std::wstring units;
    // Little-endian: bytes 41,00 give the unit 0x0041.
    for (size_t i = 0; i < bytes.size(); i += 2) units += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    // Only one trailing zero unit is dropped; zeros before it stay in the text.
    if (!units.empty() && units.back() == 0) units.pop_back();
    out->clear();
    for (size_t i = 0; i < units.size(); ++i) {
        const wchar_t u = units[i];
        const wchar_t next = i + 1 < units.size() ? units[i + 1] : 0;
        if (u >= 0xD800 && u < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            *out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            *out += u;
        }
    }
    return true;
}

std::wstring EncodeHexString(const std::wstring& text) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out = kHexString;
    auto addUnit = [&](unsigned unit) {
        for (unsigned byte : {unit & 0xFF, unit >> 8}) {
            // There is no comma before the first byte, since out then holds just the prefix. The
            // text A becomes hex(1):41,00, with no terminating zero added.
            if (out.size() > kHexStringLength) out += L',';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    };
    for (wchar_t c : text) {
        const auto cp = static_cast<unsigned>(c);
        if (cp > 0x10FFFF) {
            addUnit(0xFFFD);
        } else if (cp > 0xFFFF) {
            addUnit(0xD800 + ((cp - 0x10000) >> 10));
            addUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            addUnit(cp);
        }
    }
    return out;
}

bool NeedsHex(const std::wstring& text) {
    for (wchar_t c : text) {
        // Any character below U+0020, such as a tab or a line feed, sends the whole text to the
        // hex form.
        if (static_cast<unsigned>(c) < 0x20) return true;
    }
    return false;
}

}  // namespace

std::wstring QuoteRegText(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        // Only backslash and quote get a backslash in front. Every other character is copied as it
        // is.
        if (c == L'\\' || c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

bool UnquoteRegText(const std::wstring& text, size_t* pos, std::wstring* out) {
    size_t i = *pos + 1;
    out->clear();
    while (i < text.size() && text[i] != L'"') {
        // A backslash makes the next character literal, so backslash-quote gives a quote. A
        // backslash that is the very last character has nothing to escape and is kept, and the
        // read then fails for want of a closing quote.
        if (text[i] == L'\\' && i + 1 < text.size()) ++i;
        *out += text[i++];
    }
    // Without a closing quote the result is false, *pos is left unchanged and *out holds the
    // partial text.
    if (i >= text.size()) return false;
    *pos = i + 1;
    return true;
}

std::wstring EncodeRegString(const std::wstring& value) {
    return NeedsHex(value) ? EncodeHexString(value) : QuoteRegText(value);
}

bool DecodeRegString(const std::wstring& data, std::wstring* value) {
    size_t pos = 0;
    // pos starts at 0, so the quote must be the first character; nothing after the closing quote
    // is looked at.
    if (data.compare(0, 1, L"\"") == 0) return UnquoteRegText(data, &pos, value);
    // Only the seven characters of the prefix are compared; the digits after them go to
    // DecodeHexString.
    if (data.compare(0, kHexStringLength, kHexString) == 0) return DecodeHexString(data, kHexStringLength, value);
    return false;
}

bool DecodeRegExpandString(const std::wstring& data, std::wstring* value) {
    if (data.compare(0, kHexExpandStringLength, kHexExpandString) != 0) return false;
    return DecodeHexString(data, kHexExpandStringLength, value);
}

}  // namespace platform::detail
