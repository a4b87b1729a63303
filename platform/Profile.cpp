/*
 * Reads one INI value with its own reader on every system. The file is loaded through the file
 * layer, decoded by its byte-order mark into wide lines, and scanned for the first matching
 * section and key. The value found, or else the trimmed default, is cut to the caller's buffer
 * size. Names compare case-insensitively for ASCII letters only.
 */
#include "platform/Profile.h"

#include <vector>

#include "platform/CodePage.h"
#include "platform/FileContents.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Decodes little-endian 16-bit units starting at byte from; an odd trailing byte is dropped.
std::wstring DecodeUtf16Le(const std::string& bytes, size_t from) {
    std::wstring out;
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        const uint32_t unit = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        // 32-bit wide text holds a pair as one character; 16-bit wide text keeps the pair.
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = static_cast<uint8_t>(bytes[i + 2]) | (static_cast<uint8_t>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

// The file's lines as wide text. Lines of an ANSI file are converted one by one, so a
// line that does not convert is lost alone.
std::vector<std::wstring> ReadLines(const std::wstring& path) {
    // Through the file layer: a directory, FIFO or device gives no lines.
    std::string bytes;
    if (!ReadFileContents(path, &bytes)) return {};
    std::vector<std::wstring> lines;
    auto addWide = [&lines](const std::wstring& text) {
        size_t start = 0;
        // The loop runs while start <= size. So text ending in a newline yields a final empty
        // line, and empty text yields one empty line. A '\r' before the newline stays in the line
        // and is removed later by Trim.
        while (start <= text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    };
    // FF FE marks UTF-16LE and EF BB BF marks UTF-8; either mark is skipped before decoding.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        addWide(DecodeUtf16Le(bytes, 2));
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        addWide(CodePageToWide(bytes.substr(3), kCodePageUtf8));
    } else {
        size_t start = 0;
        while (start <= bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            const std::string line = bytes.substr(start, end - start);
            // Empty lines skip the conversion and become empty wide lines.
            lines.push_back(line.empty() ? std::wstring() : CodePageToWide(line, kCodePageAnsi));
            start = end + 1;
        }
    }
    return lines;
}

std::wstring Trim(const std::wstring& text) {
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Case folding covers ASCII only: letters outside A-Z must match exactly.
bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
    }
    return true;
}

// Strips one pair only when both ends hold the same quote character, so a value such as 'abc"
// keeps both its quotes.
std::wstring Unquote(const std::wstring& value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Finds the first matching key in the first section whose name matches. A header met after that
// section has been entered ends the search with false, so keys past that point are never seen.
bool FindValue(const std::wstring& section, const std::wstring& key, const std::wstring& path,
               std::wstring* value) {
    bool inSection = false;
    bool sectionSeen = false;
    for (const std::wstring& raw : ReadLines(path)) {
        const std::wstring line = Trim(raw);
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            const size_t close = line.find(L']');
            // For "[abc]", close is 4 and the name is substr(1, 3) = "abc". A header without ']'
            // takes the rest of the line as its name.
            const std::wstring name = Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
            // Only the first section of that name counts.
            if (inSection) return false;
            // sectionSeen stops a second section of the same name from being entered.
            inSection = !sectionSeen && SameName(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find(L'=');
        // Lines without '=' are skipped. The key is the trimmed text before the first '=' and the
        // value is everything after it.
        if (eq == std::wstring::npos) continue;
        if (SameName(Trim(line.substr(0, eq)), key)) {
            *value = Unquote(Trim(line.substr(eq + 1)));
            return true;
        }
    }
    return false;
}

}  // namespace

// A missing value falls back to the trimmed default, which is then cut to bufferSize - 1
// characters. For example, bufferSize 4 and "abcdef" give "abc" and return 3, while a bufferSize
// of 0 gives an empty value.
size_t ReadProfileString(const std::wstring& section, const std::wstring& key,
                         const std::wstring& defaultValue, std::wstring* value,
                         size_t bufferSize, const std::wstring& path) {
    std::wstring found;
    if (!FindValue(section, key, path, &found)) found = Trim(defaultValue);
    if (bufferSize == 0) found.clear();
    else if (found.size() > bufferSize - 1) found.resize(bufferSize - 1);
    *value = found;
    return found.size();
}

}  // namespace platform
