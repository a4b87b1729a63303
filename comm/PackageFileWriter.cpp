/*
 * Gathers pieces in a fixed buffer and writes them at the running offset flushed_. A failed write
 * is sticky: every later call returns false.
 */
#include "comm/PackageFileWriter.h"

#include <cstring>

PackageFileWriter::PackageFileWriter(platform::File& file, uint64_t offset)
    : file_(file), buffer_(new char[kBufferSize]), flushed_(offset) {}

bool PackageFileWriter::Flush() {
    // An empty buffer reports the sticky state without touching the file.
    if (used_ == 0 || failed_) return !failed_;
    if (!file_.WriteAt(flushed_, buffer_.get(), used_)) failed_ = true;
    if (!failed_) flushed_ += used_;
    used_ = 0;
    return !failed_;
}

bool PackageFileWriter::Write(const char* data, size_t length) {
    if (failed_) return false;
    // Flushing before the direct write keeps bytes on disk in the order they arrived.
    if (used_ + length > kBufferSize && !Flush()) return false;
    if (length >= kBufferSize) {
        // A piece as large as the buffer goes straight to the file.
        if (!file_.WriteAt(flushed_, data, length)) failed_ = true;
        if (!failed_) flushed_ += length;
        return !failed_;
    }
    std::memcpy(buffer_.get() + used_, data, length);
    used_ += length;
    return true;
}
