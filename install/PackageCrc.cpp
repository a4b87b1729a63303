#include "install/PackageCrc.h"

#include <libdeflate.h>

#include <algorithm>
#include <vector>

#include "platform/FileMapping.h"

namespace {

uint32_t g_crcTable[256];

// Views of this size keep the pass at page-cache speed with little resident memory.
constexpr size_t kViewSize = 8u << 20;
constexpr size_t kReadBlock = 256u << 10;

// Files that cannot be mapped (special files, a failing mapping) are read in blocks.
bool ReadCrc(platform::FileMapping& file, uint64_t offset, uint32_t* crc) {
    std::vector<unsigned char> block(kReadBlock);
    for (;;) {
        size_t got = 0;
        if (!file.ReadAt(offset, block.data(), block.size(), &got)) return false;
        if (got == 0) return true;
        *crc = libdeflate_crc32(*crc, block.data(), got);
        offset += got;
    }
}

}  // namespace

void MakeCrc32Table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int step = 0; step < 8; ++step) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        g_crcTable[i] = c;
    }
}

const uint32_t* Crc32Table() { return g_crcTable; }

int FileCrc32(const std::wstring& path, uint32_t* crc) {
    platform::FileMapping file;
    if (!file.Open(path)) return -1;
    // libdeflate's CRC-32 takes the running value uncomplemented and complements it
    // itself on the way in and out, so 0 starts a new CRC.
    uint32_t value = 0;
    uint64_t offset = 0;
    const uint64_t size = file.Size();
    while (offset < size) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kViewSize, size - offset));
        const unsigned char* view = file.MapView(offset, length);
        if (view == nullptr) break;
        value = libdeflate_crc32(value, view, length);
        offset += length;
    }
    if (offset < size || size == 0) {
        // Not mappable (or a special file whose size says nothing): read from here on.
        if (!ReadCrc(file, offset, &value)) return -1;
    }
    *crc = value;
    return 0;
}

bool PackageCrcMatches(int64_t expected, uint32_t crc) {
    return expected >= 0 && static_cast<uint64_t>(expected) == crc;
}
