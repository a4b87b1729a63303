#pragma once
// One range of the package file as a connection writes it: the received pieces gathered in
// a buffer of its own and written at their offsets in large writes, so a body that arrives
// in small pieces reaches the disk as a "wb+" stream would write it. Several writers may
// share one open file, each at its own range. The buffer is fixed in size.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Files.h"

class PackageFileWriter {
public:
    static constexpr size_t kBufferSize = 256 * 1024;

    // Writes start at `offset` of the open file.
    PackageFileWriter(platform::File& file, uint64_t offset);
    PackageFileWriter(const PackageFileWriter&) = delete;
    PackageFileWriter& operator=(const PackageFileWriter&) = delete;

    // Takes one received piece; false when a write to the file failed or came short.
    bool Write(const char* data, size_t length);
    // Writes what is buffered; false when that write failed.
    bool Flush();
    // The end of the bytes that reached the file (offset + what was flushed).
    uint64_t Flushed() const { return flushed_; }

private:
    platform::File& file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    uint64_t flushed_;
    bool failed_ = false;
};
