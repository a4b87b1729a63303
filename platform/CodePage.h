#pragma once
// Conversions between wide text and the multi-byte code pages the installer writes:
// 936 (Simplified Chinese, GBK; also the system ANSI code page of the targeted machines)
// and 65001 (UTF-8). POSIX uses iconv; the process-wide locale is never changed.
// A text that cannot be converted gives an empty result.
#include <string>

namespace platform {

constexpr unsigned kCodePageChs = 936;
constexpr unsigned kCodePageAnsi = 936;
constexpr unsigned kCodePageUtf8 = 65001;

std::string WideToCodePage(const std::wstring& text, unsigned codePage);
std::wstring CodePageToWide(const std::string& bytes, unsigned codePage);

// As WideToCodePage, but a character the code page cannot hold becomes the byte
// `replacement` and the rest of the text is kept (for logs, where losing a line is worse
// than losing a character). Empty only for an empty text or an unknown code page.
std::string WideToCodePageReplacing(const std::wstring& text, unsigned codePage,
                                    char replacement);

// The code page of text written to standard output (POSIX: UTF-8; Windows: the console's).
unsigned ConsoleCodePage();

}  // namespace platform
