#pragma once
// String helpers shared by the whole installer. Wide text is std::wstring (UTF-16 on
// Windows, UTF-32 on POSIX); narrow text is bytes. None of them keeps state or logs.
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

std::wstring ToUpperW(std::wstring_view text);

// Split at a whole-string delimiter (not empty); see the cases in the tests.
std::vector<std::string> SplitA(std::string_view text, std::string_view delimiter);
std::vector<std::wstring> SplitW(std::wstring_view text, std::wstring_view delimiter);

std::wstring NarrowToWide(std::string_view text);   // byte b -> character b
std::string WideToNarrow(std::wstring_view text);   // empty when a character is >= 256
std::wstring Utf8ToWide(std::string_view text);     // empty on malformed input
std::string WideToUtf8(std::wstring_view text);     // empty on an invalid character
std::string WideToChs(std::wstring_view text);      // code page 936; empty when impossible
std::wstring ChsToWide(std::string_view text);      // code page 936 -> wide
std::string AnsiToUtf8(std::string_view text);      // system ANSI code page (936) -> UTF-8
