#pragma once
// errno -> the Windows error number the core expects (platform/Files.h lists them).
#include <cstdint>
#include <string>

namespace platform::detail {

// path: the native path the failed call named; ENOENT is "file not found" (2) when its
// directory exists and "path not found" (3) when it does not, as on Windows.
uint32_t WindowsError(int err, const std::string& path = {});
// Sets the thread's last error from errno and returns false, for one-line failure paths.
bool FailWithErrno(int err, const std::string& path = {});

}  // namespace platform::detail
