#pragma once
// Paths of the system: where files go, and the form in which the system opens them.
// The core speaks Windows paths ("C:\Program Files\ZeruvoRedur\"); on POSIX they are
// mapped into the system root (platform/SystemRoot.h), on Windows used as they are.
#include <filesystem>
#include <string>

namespace platform {

// A Windows-shaped path in the form the system's own file calls take, for the streams and
// libraries that open files themselves. Windows: the wide path as it is, so a character of
// any code page reaches the system. POSIX: the mapped path (ToNativePath).
std::filesystem::path SystemPath(const std::wstring& windowsPath);
// The same as UTF-8 text, for libraries that take a narrow path and read it as UTF-8
// (OpenSSL on Windows); POSIX: the mapped path's bytes.
std::string SystemPathUtf8(const std::wstring& windowsPath);

// The user's temporary directory, Windows-shaped, ending in a backslash; created
// (with its parents) when missing; POSIX: under the system root.
std::wstring GetTempDirectory();
// The user's profile directory ("C:\Users\<user>"), without trailing backslash; the
// temporary directory and the special folders of the shell live below it.
std::wstring GetUserProfileDirectory();
// Full Windows-shaped path of the running executable; empty on failure.
std::wstring GetModuleFileName();

}  // namespace platform
