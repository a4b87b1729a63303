#pragma once
// The package the server describes and serves, read from disk piece by piece (it may be
// far larger than memory should hold).
#include <cstdint>
#include <string>

namespace httplib {
class DataSink;
}

struct PackageFile {
    std::string path;
    uint64_t size = 0;
    uint32_t crc = 0;

    // Reads the whole file once for its size and CRC-32.
    bool Load(const std::string& filePath, std::string* error);
};

struct SendPlan {
    bool dropHalfway = false;  // stop once half of the package has gone out
    unsigned pauseMs = 0;      // pause after every piece
};

// Writes bytes [offset, offset + length) of the package to the sink. false ends the
// connection (a read error, a gone client, or the planned drop).
bool SendPackageRange(const PackageFile& package, uint64_t offset, uint64_t length,
                      const SendPlan& plan, httplib::DataSink& sink);

constexpr size_t kPieceSize = 64 * 1024;
