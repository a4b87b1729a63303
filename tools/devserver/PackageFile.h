#pragma once
// The package the server describes and serves, read from disk piece by piece (it may be
// far larger than memory should hold).
#include <atomic>
#include <cstdint>
#include <string>

namespace httplib {
class DataSink;
}

struct PackageFile {
    std::string path;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint32_t invertedCrc = 0;  // of the same file with every byte inverted (the "other" file)

    // Reads the whole file once for its size and CRC-32.
    bool Load(const std::string& filePath, std::string* error);
};

// How one answer sends its bytes.
struct SendPlan {
    bool dropHalfway = false;      // stop once half of the package has gone out
    unsigned pauseMs = 0;          // pause after every piece
    uint64_t cutAfter = 0;         // stop after this many bytes of this answer (0: never)
    uint64_t bytesPerSecond = 0;   // pace of this answer (0: as fast as it goes)
    bool invert = false;           // send every byte inverted
};

// Writes bytes [offset, offset + length) of the package to the sink. false ends the
// connection (a read error, a gone client, or a planned drop or cut).
// *sent (when given) counts the bytes handed to the connection.
bool SendPackageRange(const PackageFile& package, uint64_t offset, uint64_t length,
                      const SendPlan& plan, httplib::DataSink& sink, uint64_t* sent = nullptr);

// Writes a text at the plan's pace (the service answers under the throttle fault).
bool SendPaced(const std::string& text, uint64_t offset, uint64_t length, uint64_t bytesPerSecond,
               httplib::DataSink& sink);

constexpr size_t kPieceSize = 64 * 1024;
