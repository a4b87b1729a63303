#include "platform/CodePage.h"

#include "platform/detail/Win32.h"

namespace platform {
namespace {

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One replacement per character that the code page cannot hold, as on POSIX: UTF-8 cannot
// hold half of a surrogate pair, and the other code pages hold no character beyond 16 bits
// (the system would put one replacement per half).
std::wstring ReplaceSurrogates(const std::wstring& text, wchar_t replacement, bool keepPairs) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            if (keepPairs) {
                out += c;
                out += text[i + 1];
            } else {
                out += replacement;
            }
            ++i;
        } else {
            out += IsSurrogate(c) ? replacement : c;
        }
    }
    return out;
}

// Any code page the system holds; a character it cannot hold fails the conversion, or
// becomes `replacement` when one is given (never a "best fit" look-alike).
std::string FromWide(const std::wstring& text, unsigned codePage, const char* replacement) {
    if (text.empty() || !::IsValidCodePage(codePage)) return {};
    const bool utf8 = codePage == CP_UTF8;
    std::wstring source = text;
    if (replacement != nullptr) {
        const auto rep = static_cast<wchar_t>(static_cast<unsigned char>(*replacement));
        source = ReplaceSurrogates(text, rep, utf8 || codePage == 54936);
    }
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const char* defaultChar = utf8 ? nullptr : (replacement != nullptr ? replacement : "?");
    const int size = static_cast<int>(source.size());
    const int needed = ::WideCharToMultiByte(codePage, flags, source.data(), size, nullptr, 0,
                                             defaultChar, used);
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    usedDefault = FALSE;
    if (::WideCharToMultiByte(codePage, flags, source.data(), size, out.data(), needed,
                              defaultChar, used) != needed) {
        return {};
    }
    if (usedDefault && replacement == nullptr) return {};
    return out;
}

}  // namespace

std::string WideToCodePage(const std::wstring& text, unsigned codePage) {
    return FromWide(text, codePage, nullptr);
}

std::string WideToCodePageReplacing(const std::wstring& text, unsigned codePage,
                                    char replacement) {
    const char rep[2] = {replacement, '\0'};
    return FromWide(text, codePage, rep);
}

std::wstring CodePageToWide(const std::string& bytes, unsigned codePage) {
    if (bytes.empty() || !::IsValidCodePage(codePage)) return {};
    const int size = static_cast<int>(bytes.size());
    const int needed = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                             nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<size_t>(needed), L'\0');
    if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, out.data(),
                              needed) != needed) {
        return {};
    }
    return out;
}

unsigned ConsoleCodePage() {
    const UINT console = ::GetConsoleOutputCP();
    return console != 0 ? console : ::GetACP();
}

}  // namespace platform
