#pragma once
// String helpers shared by the whole installer. Wide text is std::wstring (UTF-16 on
// Windows, UTF-32 on POSIX); narrow text is bytes. None of them keeps state or logs.
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// Exactly one separator between directory and name ('\\' added when neither brings one).
std::wstring JoinPathW(std::wstring_view directory, std::wstring_view name = {});
std::string JoinPathA(std::string_view directory, std::string_view name = {});
std::wstring ParentPathW(std::wstring_view path);

// printf-style formatting into a new string of exactly the formatted length. Wide
// arguments are passed with "%ls", narrow ones with "%hs"/"%s" as the runtime reads them.
std::wstring FormatW(const wchar_t* format, ...);
std::string FormatA(const char* format, ...);
// The va_list form: false (and *out empty) when the format or an argument cannot be
// formatted, e.g. a bad conversion or a narrow argument the runtime cannot decode.
bool FormatWV(const wchar_t* format, va_list args, std::wstring* out);

// a-z become A-Z, other characters below 256 stay, the rest take the system's mapping.
std::wstring ToUpperW(std::wstring_view text);

// Split at a whole-string delimiter; see the cases in the tests. An empty delimiter gives
// the whole text as the one piece.
std::vector<std::string> SplitA(std::string_view text, std::string_view delimiter);
std::vector<std::wstring> SplitW(std::wstring_view text, std::wstring_view delimiter);

std::wstring NarrowToWide(std::string_view text);   // byte b -> character b
std::string WideToNarrow(std::wstring_view text);   // empty when a character is >= 256
// Empty on malformed input: stray or missing continuation bytes, overlong forms,
// surrogates, code points above U+10FFFF. A code point above U+FFFF becomes one character
// where wchar_t has 32 bits (POSIX) and a surrogate pair where it has 16 (Windows).
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);     // empty on an invalid character
std::string WideToChs(std::wstring_view text);      // code page 936; empty when impossible
std::wstring ChsToWide(std::string_view text);      // code page 936 -> wide
std::string AnsiToUtf8(std::string_view text);      // system ANSI code page (936) -> UTF-8
