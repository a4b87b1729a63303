#include "comm/PackageFileWriter.h"

#include <cstring>

PackageFileWriter::PackageFileWriter() : buffer_(new char[kBufferSize]) {}

PackageFileWriter::~PackageFileWriter() { Close(); }

bool PackageFileWriter::Open(const std::wstring& path) {
    file_ = platform::File::Open(path, platform::FileAccess::ReadWrite, platform::FileShare::Read,
                                 platform::FileCreate::CreateAlways);
    used_ = 0;
    failed_ = false;
    return file_.IsOpen();
}

bool PackageFileWriter::Flush() {
    if (used_ == 0 || failed_) return !failed_;
    size_t written = 0;
    if (!file_.Write(buffer_.get(), used_, &written) || written != used_) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool PackageFileWriter::Write(const char* data, size_t length) {
    if (failed_ || !file_.IsOpen()) return false;
    if (used_ + length > kBufferSize && !Flush()) return false;
    if (length >= kBufferSize) {
        // A piece as large as the buffer goes straight to the file.
        size_t written = 0;
        if (!file_.Write(data, length, &written) || written != length) failed_ = true;
        return !failed_;
    }
    std::memcpy(buffer_.get() + used_, data, length);
    used_ += length;
    return true;
}

bool PackageFileWriter::Close() {
    if (!file_.IsOpen()) return !failed_;
    const bool flushed = Flush();
    const bool closed = file_.Close();
    return flushed && closed;
}
