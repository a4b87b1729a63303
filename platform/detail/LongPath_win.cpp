/*
 * Turns long absolute drive or UNC paths into the extended "\\?\" form. It resolves them first
 * with GetFullPathNameW, because the extended form skips the system's own normalisation. Short,
 * relative and already-extended paths pass through unchanged.
 */
#include "platform/detail/LongPath_win.h"

#include <vector>

#include "platform/detail/Win32.h"

namespace platform::detail {
namespace {

// Leaves room for the 8.3 name a directory call adds to its path.
constexpr size_t kShortLimit = MAX_PATH - 12;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsExtended(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
           (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// The extended form skips the system's normalisation: ".", ".." and '/' are resolved first.
std::wstring FullPath(const std::wstring& path) {
    // Starts with room for the path plus MAX_PATH. When the result does not fit, the call returns
    // the size it needs, terminator included, and the buffer grows and the call is retried.
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                           buffer.data(), nullptr);
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

}  // namespace

std::wstring ExtendedPath(const std::wstring& path) {
    // With MAX_PATH at 260 the limit is 248, so a 250-character path is extended and a
    // 247-character one is not.
    if (path.size() < kShortLimit || IsExtended(path)) return path;
    const bool drive = path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
    const bool unc = IsSeparator(path[0]) && IsSeparator(path[1]);
    if (!drive && !unc) return path;
    const std::wstring full = FullPath(path);
    if (full.size() < 3) return path;
    // A resolved UNC path "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace platform::detail
