#pragma once
// The package check: the standard CRC-32 (reflected polynomial 0xEDB88320, initial value
// and final complement 0xFFFFFFFF, the CRC of zlib and of the 7z format) of a whole file.
#include <cstddef>
#include <cstdint>
#include <string>

// Fills the process-wide table (entry i: i run through eight reflected shift steps). The
// job rebuilds it before every check; it always holds the same values.
void MakeCrc32Table();
// The table MakeCrc32Table filled (all zero before the first call).
const uint32_t* Crc32Table();

// 0 and the CRC of the file's bytes in *crc; -1 when the file cannot be opened or read
// (*crc is then left alone). The file is streamed, never loaded whole.
int FileCrc32(const std::wstring& path, uint32_t* crc);

// The package passes when the service's signed 64-bit value is exactly the CRC read as
// an unsigned number: a negative value or one of 2^32 or more never matches.
bool PackageCrcMatches(int64_t expected, uint32_t crc);
