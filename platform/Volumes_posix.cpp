/*
 * Answers drive-type and free-space questions for the emulated drives by mapping a drive letter to
 * its real directory and asking stat and statvfs about it. DiskFreeSpace first asks DriveTypeOf,
 * so a root whose directory is missing or not a directory gives no space.
 */
#include "platform/Volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"

namespace platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "X:" or "X:\" -> the drive's real directory; empty for any other text.
std::string DriveDirectory(const std::wstring& root) {
    const bool letter = root.size() >= 2 && ((root[0] >= L'a' && root[0] <= L'z') || (root[0] >= L'A' && root[0] <= L'Z'));
    if (!letter || root[1] != L':' || root.size() > 3) return {};
    if (root.size() == 3 && !IsSeparator(root[2])) return {};
    // The root is rebuilt as "X:\" so that "d:", "D:" and "D:/" all map to the same directory.
    return ToNativePath(std::wstring{root[0], L':', L'\\'});
}

}  // namespace

DriveType DriveTypeOf(const std::wstring& root) {
    const std::string dir = DriveDirectory(root);
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DriveType::NoRootDir;
    // A proposal on Z: would install outside the system root, into the real "/".
    return (root[0] == L'z' || root[0] == L'Z') ? DriveType::Remote : DriveType::Fixed;
}

bool DiskFreeSpace(const std::wstring& root, DiskSpace* space) {
    if (DriveTypeOf(root) == DriveType::NoRootDir) return false;
    struct statvfs fs {};
    if (::statvfs(DriveDirectory(root).c_str(), &fs) != 0) return false;
    // The block counts are in units of f_frsize, which some file systems leave at zero; f_bsize is
    // used then. For example, 1000 available blocks of 4096 bytes give 4096000 bytes.
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    space->availableToCaller = static_cast<uint64_t>(fs.f_bavail) * unit;
    space->total = static_cast<uint64_t>(fs.f_blocks) * unit;
    space->totalFree = static_cast<uint64_t>(fs.f_bfree) * unit;
    return true;
}

}  // namespace platform
