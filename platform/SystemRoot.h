#pragma once
// The system root of the POSIX layer: the directory that holds the emulated Windows world,
// and the mapping between Windows-shaped paths and real ones. A drive letter X: maps to
// <root>/drives/x, except Z: which is the real "/" so that the running executable and the
// build tree have Windows-shaped paths too. ".." never climbs above the drive, and the
// drive letter's case is ignored. Only the POSIX layer and its tests use this: production
// code opens files through platform/Files.h or SystemPath (Paths.h), and Windows has no root.
#include <string>

namespace platform {

// The directory that holds the emulated Windows world: the one set by
// SetSystemRoot, else $ORVANE_ROOT, else <user data dir>/orvane. Created on first use
// together with drive C: (<root>/drives/c); another drive exists when its directory does.
std::string SystemRoot();
// Tests point the layer at another root (created when missing).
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

}  // namespace platform
