#pragma once
// Windows runs a file by its extension; POSIX needs the execute bits. Unpacked programs
// that the archive stored as executable get them here. Windows: nothing to do.
#include <string>

namespace platform {

// Adds execute permission wherever read permission is; true when the file has it after.
bool MarkExecutable(const std::wstring& path);

}  // namespace platform
