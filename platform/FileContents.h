#pragma once
// Whole small files (settings, channel files) read and written through File, so that what
// is not a plain file (a FIFO, a device) is refused instead of blocking or never ending.
#include <string>

namespace platform {

// false, with the last error set, when the file cannot be opened or read.
bool ReadFileContents(const std::wstring& path, std::string* bytes);
// Creates or truncates the file; false when it cannot be opened or fully written.
bool WriteFileContents(const std::wstring& path, const std::string& bytes);

}  // namespace platform
