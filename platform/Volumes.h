#pragma once
// Drive types and free space (GetDriveTypeW / GetDiskFreeSpaceExW on Windows).
// A root is a drive letter with a colon, with or without a trailing separator ("D:",
// "D:\"); any other text names no root directory. POSIX: a drive letter exists when the
// directory it maps to exists (<root>/drives/x; C: always), and every such drive is a fixed
// one. Z:, the real "/", is the host's file system shared into the emulated machine and
// reported as a remote drive: usable when named, never proposed for an installation.
// Free space is that of the file system holding the drive.
#include <cstdint>
#include <string>

namespace platform {

enum class DriveType : uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

DriveType DriveTypeOf(const std::wstring& root);

struct DiskSpace {
    uint64_t availableToCaller = 0;  // bytes the calling user may still write
    uint64_t total = 0;
    uint64_t totalFree = 0;
};
// false when the root names no existing drive or the file system cannot be asked.
bool DiskFreeSpace(const std::wstring& root, DiskSpace* space);

}  // namespace platform
