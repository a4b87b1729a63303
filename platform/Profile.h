#pragma once
// Reading one value of an INI file (as GetPrivateProfileStringW reads one).
// What the core relies on: section and key names match regardless of letter case; blanks
// around a value are not part of it, and one pair of matching quotes around it is removed;
// the first matching section and key win; a missing file, section or key gives the default;
// the value is cut to bufferSize - 1 characters. A file without a byte-order mark is text in
// the ANSI code page (936); one with a UTF-16LE or UTF-8 mark is read as such; lines
// beginning with ';' are comments. One reader for both systems: the system's own reader
// would take a file without a mark in the machine's code page, which is not always 936.
#include <cstddef>
#include <string>

namespace platform {

// Returns the number of characters placed in *value (0 for an empty or missing value).
size_t ReadProfileString(const std::wstring& section, const std::wstring& key,
                         const std::wstring& defaultValue, std::wstring* value,
                         size_t bufferSize, const std::wstring& path);

}  // namespace platform
