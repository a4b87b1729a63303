#include "support/TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <new>

#include "platform/CharCase.h"

namespace {

template <typename Char>
bool IsSeparator(Char c) {
    return c == Char('\\') || c == Char('/');
}

template <typename Char>
std::basic_string<Char> JoinPath(std::basic_string_view<Char> directory,
                                 std::basic_string_view<Char> name) {
    std::basic_string<Char> out(directory);
    const bool d = !out.empty() && IsSeparator(out.back());
    const bool n = !name.empty() && IsSeparator(name.front());
    if (!d && !n) {
        out.push_back(Char('\\'));
    } else if (d && n) {
        name.remove_prefix(1);
    }
    out.append(name);
    return out;
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text,
                                           std::basic_string_view<Char> delimiter) {
    std::vector<std::basic_string<Char>> pieces;
    if (delimiter.empty()) {
        // Searching for nothing would find it everywhere and never advance.
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t p = text.find(delimiter, start);
        if (p == text.npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, p - start));
        start = p + delimiter.size();
        if (start == text.size()) {
            pieces.emplace_back();
            return pieces;
        }
    }
}

}  // namespace

std::wstring JoinPathW(std::wstring_view directory, std::wstring_view name) {
    return JoinPath(directory, name);
}

std::string JoinPathA(std::string_view directory, std::string_view name) {
    return JoinPath(directory, name);
}

std::wstring ParentPathW(std::wstring_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == path.npos) return {};
    return std::wstring(path.substr(0, cut));
}

// The wide printf family cannot be relied on to measure: the C library returns -1 when the
// buffer is short (errno left alone; -1 with errno set on a real error), the Windows
// runtime the full length. A result that is negative or does not fit grows the buffer
// (to the length when one was given) until the text fits. printf results are int, which
// bounds the growth.
bool FormatWV(const wchar_t* format, va_list args, std::wstring* out) {
    out->clear();
    if (format == nullptr) return false;
    try {
        size_t size = 256;
        for (;;) {
            std::wstring buffer(size, L'\0');
            va_list copy;
            va_copy(copy, args);
            errno = 0;
            const int n = std::vswprintf(buffer.data(), size, format, copy);
            const int err = errno;
            va_end(copy);
            if (n >= 0 && static_cast<size_t>(n) < size) {
                buffer.resize(static_cast<size_t>(n));
                *out = std::move(buffer);
                return true;
            }
            if ((n < 0 && err != 0) || size >= static_cast<size_t>(INT_MAX)) return false;
            const size_t wanted = n >= 0 ? static_cast<size_t>(n) + 1 : size * 2;
            size = std::min(wanted, static_cast<size_t>(INT_MAX));
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        return false;
    }
}

std::wstring FormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring out;
    FormatWV(format, args, &out);
    va_end(args);
    return out;
}

std::string FormatA(const char* format, ...) {
    if (format == nullptr) return {};
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        try {
            out.resize(static_cast<size_t>(n));
            // The string owns n + 1 characters, so the terminator has room.
            if (std::vsnprintf(out.data(), out.size() + 1, format, args) != n) out.clear();
        } catch (const std::bad_alloc&) {
            out.clear();
        }
    }
    va_end(args);
    return out;
}

std::wstring ToUpperW(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        const auto code = static_cast<unsigned long>(c);
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        } else if (code >= 256) {
            c = platform::UpperCaseChar(c);
        }
    }
    return out;
}

std::vector<std::string> SplitA(std::string_view text, std::string_view delimiter) {
    return Split(text, delimiter);
}

std::vector<std::wstring> SplitW(std::wstring_view text, std::wstring_view delimiter) {
    return Split(text, delimiter);
}
