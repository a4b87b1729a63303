/*
 * Holds the package's path, size and CRC-32 and streams byte ranges of it into HTTP answers. Load
 * reads the file once for the size, the CRC and the CRC of the byte-inverted file.
 * SendPackageRange reopens the file for each answer and applies a SendPlan's drop, cut, pause,
 * pace and inversion piece by piece. SendPaced paces an in-memory text the same way.
 */
#include "PackageFile.h"

#include <algorithm>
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
    // Read in 1 MiB blocks so memory stays bounded; the last short read ends the loop and gcount
    // gives its length.
    std::vector<char> buffer(1 << 20);
    uLong running = crc32(0L, Z_NULL, 0);
    uLong inverted = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        running = crc32(running, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        // Inverted only after the first CRC is taken, so the second CRC is that of the
        // complemented file.
        for (size_t i = 0; i < got; ++i) buffer[i] = static_cast<char>(~buffer[i]);
        inverted = crc32(inverted, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        total += got;
    }
    // End of file also sets failbit, so only bad() separates a read error from the normal end; the
    // fields change only on success.
    if (in.bad()) {
        *error = "cannot read the package " + filePath;
        return false;
    }
    path = filePath;
    size = total;
    crc = static_cast<uint32_t>(running);
    invertedCrc = static_cast<uint32_t>(inverted);
    return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until `sent` bytes are due at the pace since `start`.
void Pace(Clock::time_point start, uint64_t sent, uint64_t bytesPerSecond) {
    if (bytesPerSecond == 0) return;
    // Due time counted from start: 1000 bytes at 500 per second are due 2000000 microseconds, 2 s,
    // after it. Measuring from start rather than from the last piece keeps sleep overshoot from
    // adding up.
    const auto due = std::chrono::microseconds(sent * 1000000 / bytesPerSecond);
    std::this_thread::sleep_until(start + due);
}

// Pieces small enough that a slow pace still sends something several times a second.
size_t PieceSize(uint64_t bytesPerSecond) {
    if (bytesPerSecond == 0) return kPieceSize;
    // About twenty pieces a second: 1000 B/s gives 50-byte pieces, anything below 20 B/s gives 1
    // byte, and pieces never exceed 64 KiB.
    return static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(kPieceSize, bytesPerSecond / 20)));
}

}  // namespace

bool SendPaced(const std::string& text, uint64_t offset, uint64_t length, uint64_t bytesPerSecond,
               httplib::DataSink& sink) {
    const Clock::time_point start = Clock::now();
    const size_t piece = PieceSize(bytesPerSecond);
    uint64_t sent = 0;
    while (sent < length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, length - sent));
        if (!sink.write(text.data() + offset + sent, want)) return false;
        sent += want;
        Pace(start, sent, bytesPerSecond);
    }
    return true;
}

bool SendPackageRange(const PackageFile& package, uint64_t offset, uint64_t length,
                      const SendPlan& plan, httplib::DataSink& sink, uint64_t* sentOut) {
    std::ifstream in(package.path, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(offset))) return false;
    const Clock::time_point start = Clock::now();
    std::vector<char> buffer(PieceSize(plan.bytesPerSecond));
    uint64_t sent = 0;
    while (sent < length) {
        // The drop point is half of the whole file, not of this range: a range starting past it
        // ends before sending a byte, and the clip below makes the last piece stop exactly there.
        if (plan.dropHalfway && offset + sent >= package.size / 2) return false;
        if (plan.cutAfter != 0 && sent >= plan.cutAfter) return false;
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - sent));
        if (plan.dropHalfway) {
            want = static_cast<size_t>(std::min<uint64_t>(want, package.size / 2 - (offset + sent)));
        }
        if (plan.cutAfter != 0) want = static_cast<size_t>(std::min<uint64_t>(want, plan.cutAfter - sent));
        in.read(buffer.data(), static_cast<std::streamsize>(want));
        if (static_cast<size_t>(in.gcount()) != want) return false;
        if (plan.invert) {
            for (size_t i = 0; i < want; ++i) buffer[i] = static_cast<char>(~buffer[i]);
        }
        if (!sink.write(buffer.data(), want)) return false;
        sent += want;
        // Added to, so the caller starts the count at zero.
        if (sentOut != nullptr) *sentOut += want;
        if (plan.pauseMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.pauseMs));
        Pace(start, sent, plan.bytesPerSecond);
    }
    return true;
}
