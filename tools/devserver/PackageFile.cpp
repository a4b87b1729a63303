#include "PackageFile.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <httplib.h>
#include <zlib.h>

bool PackageFile::Load(const std::string& filePath, std::string* error) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        *error = "cannot open the package " + filePath;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    uLong running = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        running = crc32(running, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        total += got;
    }
    if (in.bad()) {
        *error = "cannot read the package " + filePath;
        return false;
    }
    path = filePath;
    size = total;
    crc = static_cast<uint32_t>(running);
    return true;
}

bool SendPackageRange(const PackageFile& package, uint64_t offset, uint64_t length,
                      const SendPlan& plan, httplib::DataSink& sink) {
    std::ifstream in(package.path, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(offset))) return false;
    std::vector<char> buffer(kPieceSize);
    uint64_t sent = 0;
    while (sent < length) {
        if (plan.dropHalfway && offset + sent >= package.size / 2) return false;
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - sent));
        if (plan.dropHalfway) {
            want = static_cast<size_t>(std::min<uint64_t>(want, package.size / 2 - (offset + sent)));
        }
        in.read(buffer.data(), static_cast<std::streamsize>(want));
        if (static_cast<size_t>(in.gcount()) != want) return false;
        if (!sink.write(buffer.data(), want)) return false;
        sent += want;
        if (plan.pauseMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.pauseMs));
    }
    return true;
}
