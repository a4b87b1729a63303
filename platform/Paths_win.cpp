/*
 * Windows path helpers that turn a path into an extended filesystem path or UTF-8 text, and that
 * find the temporary directory, the user profile directory and the running program's file. Each
 * lookup returns an empty string when its system call fails, so callers test for empty text rather
 * than for an error code.
 */
#include "platform/Paths.h"

#include <vector>

#include "platform/detail/LongPath_win.h"
#include "platform/detail/Win32.h"
#include <shlobj.h>

namespace platform {
namespace {

// Uses two passes: WideCharToMultiByte first returns the byte count with no output buffer, then
// fills a string of exactly that size. The length is passed explicitly, so no terminating zero is
// written or counted, and a failed size query gives empty text.
std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
    return out;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::filesystem::path SystemPath(const std::wstring& windowsPath) {
    return std::filesystem::path(detail::ExtendedPath(windowsPath));
}

std::string SystemPathUtf8(const std::wstring& windowsPath) { return ToUtf8(windowsPath); }

std::wstring GetTempDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    // n is the length without the terminating zero. A value above MAX_PATH means the buffer was
    // too small and is the size needed, so it is treated as failure.
    if (n == 0 || n > MAX_PATH) return {};
    std::wstring dir(buffer, n);
    // The result always ends in a separator, so callers can append a file name directly.
    if (!IsSeparator(dir.back())) dir += L'\\';
    // Create it with its parents when a cleaner removed it.
    if (::GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::SHCreateDirectoryExW(nullptr, dir.substr(0, dir.size() - 1).c_str(), nullptr);
    }
    return dir;
}

std::wstring GetUserProfileDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        return {};
    }
    // Trailing separators are removed, except in a path of three characters or fewer such as
    // "C:\", which keeps its separator.
    std::wstring dir = buffer;
    while (dir.size() > 3 && IsSeparator(dir.back())) dir.pop_back();
    return dir;
}

std::wstring GetModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // When the name does not fit, GetModuleFileNameW truncates it and returns the buffer size.
        // So n equal to the size means a retry with twice the buffer (260, 520, 1040 and so on),
        // until the buffer holds 32768 characters or more.
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
