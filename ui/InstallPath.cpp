/*
 * Works out and checks the install directory. Drive roots A: to Z: are probed, and the fixed drive
 * with the most free mebibytes is chosen. The staged dat.ini in the temporary directory may
 * replace the product folder. kDefaultFolder fills in whenever that setting, or the installerPath
 * a caller passes, is empty.
 */
#include "ui/InstallPath.h"

#include "comm/ChannelSettings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "support/TextUtil.h"

namespace {

constexpr wchar_t kDefaultFolder[] = L"zeruvoredur";

}  // namespace

std::vector<DriveFreeSpace> FixedDrivesFreeSpace() {
    std::vector<DriveFreeSpace> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root{letter, ':'};
        const std::wstring wideRoot = NarrowToWide(root);
        platform::DiskSpace space;
        if (platform::DriveTypeOf(wideRoot) != platform::DriveType::Fixed) continue;
        if (!platform::DiskFreeSpace(wideRoot, &space)) continue;
        // Shifting by 20 divides bytes by 1,048,576 and drops any part of a mebibyte: 3,145,727
        // bytes count as 2 MiB.
        drives.push_back({wideRoot, space.availableToCaller >> 20});
    }
    return drives;
}

std::wstring RootWithMostFreeSpace(const std::vector<DriveFreeSpace>& drives) {
    std::wstring best;
    uint64_t bestFree = 0;
    for (const DriveFreeSpace& drive : drives) {
        // Strictly more: the earlier letter keeps a tie.
        if (best.empty() || drive.freeMiB > bestFree) {
            bestFree = drive.freeMiB;
            best = drive.root;
        }
    }
    return best;
}

std::wstring ProposeInstallPath(std::wstring* installerPath, std::wstring* tempDir) {
    std::wstring best = RootWithMostFreeSpace(FixedDrivesFreeSpace());
    const std::wstring temp = platform::GetTempDirectory();
    // Two backslashes stand together here; the file system takes them as one.
    const std::wstring settings = temp + L"\\dat.ini";
    platform::SetAttributes(settings, platform::kAttrNormal);
    const std::wstring folder = ReadInstallerSetting(settings, L"InstallerPath");
    best += L"\\Program Files\\";
    best += folder.empty() ? std::wstring(kDefaultFolder) : folder;
    if (installerPath) *installerPath = folder;
    if (tempDir) *tempDir = temp;
    return best;
}

PathCheck CheckInstallSpace(const std::wstring& text, int64_t packageSize) {
    // kLeast is 1 MiB. A package size that is zero, negative or smaller still asks for 1,048,576
    // bytes, while a 5,000,000-byte package asks for exactly that.
    constexpr uint64_t kLeast = uint64_t{1} << 20;
    const uint64_t needed = packageSize > 0 && static_cast<uint64_t>(packageSize) > kLeast
                                ? static_cast<uint64_t>(packageSize)
                                : kLeast;
    platform::DiskSpace space;
    // The first two characters are taken as the drive root, so "D:\Games" is checked on "D:".
    if (!platform::DiskFreeSpace(text.substr(0, 2), &space)) return PathCheck::Ok;
    return space.availableToCaller < needed ? PathCheck::NoSpace : PathCheck::Ok;
}

std::wstring BrowsedInstallPath(const std::wstring& dir, const std::wstring& installerPath) {
    std::wstring path = dir;
    // A root such as "C:\" already ends in a backslash and gets no second one; an empty dir yields
    // "\" followed by the folder.
    if (path.empty() || path.back() != L'\\') path += L'\\';
    path += installerPath.empty() ? std::wstring(kDefaultFolder) : installerPath;
    return path;
}
