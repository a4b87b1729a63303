#pragma once
// What the command-line installer checks beyond the install options' own checks before it
// unpacks into a directory nobody looked at: a script's --dir may name a folder full of
// someone's files, or the host's own file system.
#include <string>

// Empty when the directory may be installed into; else the reason, in plain words. Refused
// are a directory on a remote drive (on the POSIX layer Z:, the host's real root) and an
// existing directory that holds files but no earlier installation of the client (neither
// clientExe nor the uninstaller). force: both are accepted.
// *reason (when given) gets a stable code: "dir-network-drive" or "dir-not-empty".
std::string InstallDirRefusal(const std::wstring& dir, const std::wstring& clientExe, bool force,
                              std::string* reason = nullptr);
