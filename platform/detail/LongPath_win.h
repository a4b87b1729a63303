#pragma once
// Paths of any length for the wide file calls: a full path longer than the classic limit
// of 260 characters is handed over in the extended form ("\\?\C:\...", "\\?\UNC\server\..."),
// which the system takes up to 32767 characters long. Shorter and relative paths are used
// as they are, so the calls keep their usual handling of them.
#include <string>

namespace platform::detail {

std::wstring ExtendedPath(const std::wstring& path);

}  // namespace platform::detail
