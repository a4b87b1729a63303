#pragma once
// The install-type decision: the install service's answer, the registry entry an earlier
// installation left and the command line give one _CHECKTYPE. Shared by the check window
// and the command-line front end.
#include <string>

#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "install/Registration.h"  // kVendorKey

// A string or expandable-string value under HKEY_CURRENT_USER, of any length, expandable
// ones expanded; the text up to its first NUL. true when it was read; out is assigned only
// then. Values of other types are not read.
bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out);

// true when the vendor key carries the mark of an installation whose job did not finish.
bool InstallationMarkedIncomplete();

// Asks the install service (HttpInstallInfo::Instance) and decides. Stores "installDir" and
// "Start" of the registry into the context when they can be read, and lower-cases the
// ASCII capitals of commandLine in place. Never throws: whatever goes wrong on the way
// gives CHECK_NET_ERROR, so a caller always has a code.
_CHECKTYPE ProbeInstallType(std::string& commandLine);

// The decision once the request is done, with the same effects on the context, the
// command line and the log.
_CHECKTYPE DecideInstallType(bool requestSucceeded, const PackageInfo& package, std::string& commandLine);
