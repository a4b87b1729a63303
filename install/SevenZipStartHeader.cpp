/*
 * Validates a 7z package's start header before the decoder reads it. It checks the signature, the
 * CRC over the 20 bytes of location fields, the database's bounds within the file and the CRC of
 * the database itself.
 */
#include "install/SevenZipStartHeader.h"

#include <libdeflate.h>

#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr unsigned char kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr uint64_t kStartBytes = 32;

uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    // The value is little-endian: the last byte is shifted in first, so the bytes 01 02 00 00 give
    // 0x0201.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

}  // namespace

StartHeaderCheck CheckStartHeader(const std::filesystem::path& package) {
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(package, ec);
    if (ec) return StartHeaderCheck::NotSevenZip;  // the decoder reports what it finds
    std::ifstream in(package, std::ios::binary);
    unsigned char start[kStartBytes];
    if (!in.read(reinterpret_cast<char*>(start), sizeof start) ||
        std::memcmp(start, kSignature, sizeof kSignature) != 0) {
        return StartHeaderCheck::NotSevenZip;
    }
    // Bytes 12 to 31 hold the offset, the size and the database CRC, and the CRC over those 20
    // bytes is stored at bytes 8 to 11.
    if (libdeflate_crc32(0, start + 12, 20) != Le(start + 8, 4)) return StartHeaderCheck::Damaged;
    const uint64_t offset = Le(start + 12, 8);
    const uint64_t size = Le(start + 20, 8);
    const uint64_t room = fileSize - kStartBytes;
    // The test is written as size > room - offset so that offset + size cannot wrap. For room 968
    // and offset 900, a size of 100 exceeds 68 and is refused.
    if (offset > room || size > room - offset || size > kMaxHeaderDatabaseBytes) {
        return StartHeaderCheck::Damaged;
    }
    if (size == 0) return StartHeaderCheck::Sound;  // an archive of no items
    // The database is read once more by the decoder; it is small beside the package.
    std::vector<char> database(static_cast<size_t>(size));
    if (!in.seekg(static_cast<std::streamoff>(kStartBytes + offset)) ||
        !in.read(database.data(), static_cast<std::streamsize>(size))) {
        return StartHeaderCheck::Damaged;
    }
    const uint32_t crc = libdeflate_crc32(0, database.data(), database.size());
    return crc == Le(start + 28, 4) ? StartHeaderCheck::Sound : StartHeaderCheck::Damaged;
}
