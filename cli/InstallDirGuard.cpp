/*
 * Decides whether the command-line installer may unpack into a directory. Unless forced, it
 * refuses a path whose first two characters name a remote drive, and an existing directory that
 * has entries but holds neither the client executable nor the uninstaller. A refusal is a UTF-8
 * message quoting the directory, plus an optional reason code.
 */
#include "cli/InstallDirGuard.h"

#include "app/UninstallHandOff.h"
#include "platform/Files.h"
#include "platform/Volumes.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace {

bool HasEntries(const std::wstring& dir) {
    platform::DirectoryFind find(JoinPathW(dir, L"*"));
    platform::FindData entry;
    // An invalid search counts as no entries, and the dot entries are skipped, so an empty folder
    // gives false.
    while (find.Valid() && find.Next(&entry)) {
        if (entry.name != L"." && entry.name != L"..") return true;
    }
    return false;
}

bool HoldsInstallation(const std::wstring& dir, const std::wstring& clientExe) {
    // An empty clientExe is not tried, because it would only name the directory itself; the
    // uninstaller alone then decides.
    return (!clientExe.empty() && IsFile(JoinPathW(dir, clientExe))) || IsFile(JoinPathW(dir, kUninstallerExe));
}

}  // namespace

std::string InstallDirRefusal(const std::wstring& dir, const std::wstring& clientExe, bool force,
                              std::string* reason) {
    if (force) return "";
    // Appended apart: "'" + a temporary trips GCC 12's -Wrestrict at -O3 (a false alarm).
    std::string shown(1, '\'');
    shown += WideToUtf8(dir);
    shown += '\'';
    if (dir.size() >= 2 && platform::DriveTypeOf(dir.substr(0, 2)) == platform::DriveType::Remote) {
        if (reason != nullptr) *reason = "dir-network-drive";
        return shown + " is on a network drive (" + WideToUtf8(dir.substr(0, 2)) +
               "); give --force to install there anyway";
    }
    if (IsDirectory(dir) && HasEntries(dir) && !HoldsInstallation(dir, clientExe)) {
        if (reason != nullptr) *reason = "dir-not-empty";
        return shown + " already holds files and no installation of the client; choose an empty "
               "or new directory, or give --force to install there anyway";
    }
    return "";
}
