#pragma once
// The fixed 32-byte start of a 7z package names where its header database lies, how long
// it is and its CRC. The decoder library trusts those figures and reserves memory by them,
// so a damaged or crafted start could make it ask for gigabytes; they are checked first.
#include <cstdint>
#include <filesystem>

// Far above the header database of any real package (a few KiB per thousand items), far
// below what a 32-bit process can reserve.
constexpr uint64_t kMaxHeaderDatabaseBytes = 64ull << 20;

enum class StartHeaderCheck {
    NotSevenZip,  // no 7z signature: left to the decoder to name
    Sound,
    Damaged,      // wrong CRC, or a database outside the file or of an absurd size
};

// Reads the start and the database it names (never more than kMaxHeaderDatabaseBytes).
StartHeaderCheck CheckStartHeader(const std::filesystem::path& package);
