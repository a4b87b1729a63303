/*
 * Passes a checked drive root to the Win32 drive-type and free-space calls, normalised to "X:\" so
 * that "D:" and "D:/" are asked the same way.
 */
#include "platform/Volumes.h"

#include "platform/detail/Win32.h"

namespace platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "X:" or "X:\" -> "X:\"; empty for any other text, which names no root directory.
std::wstring RootDirectory(const std::wstring& root) {
    const bool letter = root.size() >= 2 && ((root[0] >= L'a' && root[0] <= L'z') || (root[0] >= L'A' && root[0] <= L'Z'));
    if (!letter || root[1] != L':' || root.size() > 3) return {};
    if (root.size() == 3 && !IsSeparator(root[2])) return {};
    return std::wstring{root[0], L':', L'\\'};
}

}  // namespace

DriveType DriveTypeOf(const std::wstring& root) {
    const std::wstring dir = RootDirectory(root);
    if (dir.empty()) return DriveType::NoRootDir;
    // The enum's values equal the numbers GetDriveTypeW returns, so the cast keeps their meaning.
    return static_cast<DriveType>(::GetDriveTypeW(dir.c_str()));
}

bool DiskFreeSpace(const std::wstring& root, DiskSpace* space) {
    const std::wstring dir = RootDirectory(root);
    ULARGE_INTEGER available{}, total{}, free{};
    // A malformed root fails before any system call, and on failure the output struct is left
    // untouched.
    if (dir.empty() || !::GetDiskFreeSpaceExW(dir.c_str(), &available, &total, &free)) return false;
    space->availableToCaller = available.QuadPart;
    space->total = total.QuadPart;
    space->totalFree = free.QuadPart;
    return true;
}

}  // namespace platform
