#pragma once
// The install directory of a fresh installation: the proposal (the fixed drive with the
// most free space, then "\Program Files\" and the product folder) and the checks of the
// text the user confirms. Shared by the install options window and the command-line
// front end; the confirmed directory is JoinPathW(text, L"\\").
#include <cstdint>
#include <string>
#include <vector>

#include "check/InstallPathCheck.h"  // the checks of the confirmed text

struct DriveFreeSpace {
    std::wstring root;  // "D:"
    uint64_t freeMiB = 0;
};

// The fixed drives A: to Z: whose free space can be asked, in letter order, with the
// whole mebibytes the calling user may still write.
std::vector<DriveFreeSpace> FixedDrivesFreeSpace();
// The root of the drive with the most free MiB; the earlier letter wins a tie, also when no
// drive has a single free MiB, so that the proposal still names a drive and its space
// check can say what is wrong. Empty without any fixed drive.
std::wstring RootWithMostFreeSpace(const std::vector<DriveFreeSpace>& drives);

// The proposed install directory (no trailing backslash). The "InstallerPath" setting of
// the staged dat.ini replaces the product folder when set; it goes to *installerPath and
// the temporary directory to *tempDir when asked for. Without a fixed drive the proposal
// starts at "\Program Files".
std::wstring ProposeInstallPath(std::wstring* installerPath = nullptr, std::wstring* tempDir = nullptr);

// The space check of a confirmed text that passed CheckInstallPath: NoSpace when its drive
// cannot hold the package (packageSize bytes, at least 1 MiB) for the calling user, else
// Ok (also when the free space cannot be asked).
PathCheck CheckInstallSpace(const std::wstring& text, int64_t packageSize);

// The folder a browsed directory proposes: dir, one backslash, then installerPath or the
// default product folder.
std::wstring BrowsedInstallPath(const std::wstring& dir, const std::wstring& installerPath);

