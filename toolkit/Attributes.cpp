/*
 * Parses attribute text into integers, colours, rectangles, sizes, booleans and image references.
 * Every parser works on wide string views and trims only spaces and tabs. ParseInt, ParseColor,
 * ParseRect and ParseSize return false on bad text and write their output only on success.
 * ParseBool gives just a bool, and ParseImageRef always returns a reference, leaving the fields it
 * could not fill unset. Rectangles and sizes go through a shared comma splitter that needs an
 * exact number of parts, each read by ParseInt; image references are either a bare file name or
 * key='value' pairs whose rectangle values reuse ParseRect.
 */
#include "toolkit/Attributes.h"

#include <cstdlib>
#include <vector>

namespace toolkit {
namespace {

// Trims only spaces and tabs from both ends; other white space stays in the text.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
    return s;
}

// Takes one to eight hex digits, so the result always fits in 32 bits; any other character rejects
// the whole text.
bool ParseHex(std::wstring_view digits, uint32_t* out) {
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (wchar_t c : digits) {
        uint32_t d;
        if (c >= L'0' && c <= L'9') d = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f') d = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') d = static_cast<uint32_t>(c - L'A' + 10);
        else return false;
        v = (v << 4) | d;
    }
    *out = v;
    return true;
}

// Splits at commas and reads each part as a number; false unless exactly `count` parts.
bool ParseInts(std::wstring_view text, size_t count, int* out) {
    std::vector<int> values;
    size_t start = 0;
    // The loop runs while start is at most the size, so empty text or a trailing comma yields an
    // empty part that ParseInt rejects; "1,2,3,4" yields four parts.
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        std::wstring_view part = text.substr(start, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - start);
        int v;
        if (!ParseInt(part, &v)) return false;
        values.push_back(v);
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    // The output is written only when the count matches, so on failure out keeps what it held.
    if (values.size() != count) return false;
    for (size_t i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

}  // namespace

bool ParseInt(std::wstring_view text, int* out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    // At most nine digits keeps the value below 1,000,000,000, so it never overflows int; a lone
    // sign leaves nothing and fails.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + (c - L'0');
    }
    *out = negative ? -v : v;
    return true;
}

bool ParseColor(std::wstring_view text, UiColor* out) {
    text = Trim(text);
    uint32_t v;
    // Exactly seven characters, '#' and six digits; the top byte is then set, so "#102030" becomes
    // 0xFF102030.
    if (text.size() == 7 && text.front() == L'#') {
        if (!ParseHex(text.substr(1), &v)) return false;
        *out = 0xFF000000u | v;
        return true;
    }
    // The 0x form takes one to eight digits as they stand, so "0x80FF0000" keeps 0x80 in the top
    // byte.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        if (!ParseHex(text.substr(2), &v)) return false;
        *out = v;
        return true;
    }
    return false;
}

bool ParseRect(std::wstring_view text, UiRect* out) {
    int v[4];
    if (!ParseInts(text, 4, v)) return false;
    *out = UiRect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseSize(std::wstring_view text, UiSize* out) {
    int v[2];
    if (!ParseInts(text, 2, v)) return false;
    *out = UiSize{v[0], v[1]};
    return true;
}

// Only the exact lower-case word true, after trimming, counts as true; "TRUE" and "1" are false.
bool ParseBool(std::wstring_view text) { return Trim(text) == L"true"; }

ImageRef ParseImageRef(std::wstring_view text) {
    ImageRef ref;
    ref.text = std::wstring(text);
    // Text without '=' is taken whole, trimmed, as the file name.
    if (text.find(L'=') == std::wstring_view::npos) {
        ref.file = std::wstring(Trim(text));
        return ref;
    }
    // key='value' pairs separated by blanks.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
        size_t eq = text.find(L'=', i);
        if (eq == std::wstring_view::npos) break;
        std::wstring_view key = Trim(text.substr(i, eq - i));
        size_t q = eq + 1;
        // Parsing stops at the first pair whose value is not quoted or not closed, keeping the
        // pairs already read; single and double quotes both work.
        if (q >= text.size() || (text[q] != L'\'' && text[q] != L'"')) break;
        wchar_t quote = text[q];
        size_t end = text.find(quote, q + 1);
        if (end == std::wstring_view::npos) break;
        // For example, "file='a.png' dest='0,0,10,10'" sets file to a.png and hasDest to true;
        // unknown keys are skipped.
        std::wstring_view value = text.substr(q + 1, end - q - 1);
        if (key == L"file") {
            ref.file = std::wstring(value);
        } else if (key == L"dest") {
            // hasDest and hasSource record whether the rectangle text parsed, not just whether the
            // key appeared.
            ref.hasDest = ParseRect(value, &ref.dest);
        } else if (key == L"source") {
            ref.hasSource = ParseRect(value, &ref.source);
        } else if (key == L"corner") {
            ParseRect(value, &ref.corner);
        }
        i = end + 1;
    }
    return ref;
}

}  // namespace toolkit
