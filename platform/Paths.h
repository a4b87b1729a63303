#pragma once
// The system root and Windows-shaped paths.
// The core speaks Windows paths ("C:\Program Files\ZeruvoRedur\"). On POSIX a drive
// letter X: maps to <root>/drives/x, except Z: which is the real "/" so that the running
// executable and the build tree have Windows-shaped paths too. ".." never climbs above
// the drive, and the drive letter's case is ignored. Windows: paths are used as they are.
#include <string>

namespace platform {

// The directory that holds the emulated Windows world: the one set by
// SetSystemRoot, else $ORVANE_ROOT, else <user data dir>/orvane. Created on first use
// together with drive C: (<root>/drives/c); another drive exists when its directory does.
std::string SystemRoot();
// Tests and the front ends point the layer at another root (created when missing).
void SetSystemRoot(const std::string& nativeDir);

// Windows-shaped (wide) path -> real path (UTF-8). Both separators are accepted, "."
// parts are dropped, a trailing separator is kept. A relative path stays relative
// (separators become '/'); a rooted path without a drive ("\dir") is on C:, the
// current drive of a Windows machine; an empty path gives an empty result. Mapping
// never creates anything.
std::string ToNativePath(const std::wstring& windowsPath);
// Real path -> Windows-shaped path: under <root>/drives/x it becomes X:\..., anything
// else Z:\... . A relative path stays relative with backslashes.
std::wstring FromNativePath(const std::string& nativePath);

// The user's temporary directory, Windows-shaped, ending in a backslash; created
// (with its parents) under the root when missing.
std::wstring GetTempDirectory();
// The user's profile directory ("C:\Users\<user>"), without trailing backslash; the
// temporary directory and the special folders of the shell live below it.
std::wstring GetUserProfileDirectory();
// Full Windows-shaped path of the running executable; empty on failure.
std::wstring GetModuleFileName();

}  // namespace platform
