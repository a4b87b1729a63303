#pragma once
// Making the installation known: the configuration files in the install directory, the
// shortcuts, the vendor key that later installer runs read, and the uninstall entry.
// All of them work on installDir and clientExe of the installer context.
#include <string>

#include "platform/Resources.h"

// The registry places the installation is recorded in.
inline constexpr wchar_t kVendorKey[] = L"Software\\Orvane\\RurerAZ";
inline constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{4B8F2E61-D07A-4C95-A3E2-61F9B0C8D574}";

// A value of the vendor key that stands while the job replaces the installation's files:
// set before the first of them is touched, removed once everything is written. A run that
// ended in between leaves it, and later runs take the installation for an unfinished one.
inline constexpr wchar_t kIncompleteValue[] = L"Incomplete";

// Sets the mark (creating the vendor key when there is none); false when it cannot be written.
bool MarkInstallationIncomplete();
// Removes the mark; true also when there was none.
bool ClearIncompleteMark();

enum class RegistrationResult {
    Written,
    VendorKeyFailed,       // the vendor key or one of its values could not be written
    UninstallEntryFailed,  // the uninstall key or one of its values could not be written
};

// Vendor key (installDir, Start, Version) under HKEY_CURRENT_USER, then the uninstall entry
// under HKEY_LOCAL_MACHINE. The first failure ends it: later values are not written, and
// a vendor key that failed leaves the uninstall entry alone.
RegistrationResult RegisterInstallation();

// The two shortcuts (start menu Programs folder and desktop) to installDir\clientExe,
// named after the "InstallerShortcut" setting of the staged dat.ini (".lnk" appended), or
// "Orvane云电脑.lnk". shortcutName receives the setting as read (empty when unset).
// Best effort: a shortcut that cannot be made is left out with a line in the log.
void CreateShortcuts(std::wstring& shortcutName);

// "dat.ini" in the install directory from the resource (DATA 105) the caller found.
bool CopyDatIniToInstallDir(platform::ResourceHandle resource);
// "NetLink.dat" in the install directory from the resource DATA 152.
bool CopyNetLinkToInstallDir();
