#pragma once
// The package file as the download writes it: a stream with a buffer of its own, like a
// "wb+" stream of the C runtime, so a body that arrives in small pieces reaches the disk in
// large writes. The buffer is fixed in size, so memory use does not grow with the package.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/Files.h"

class PackageFileWriter {
public:
    static constexpr size_t kBufferSize = 256 * 1024;

    PackageFileWriter();
    ~PackageFileWriter();  // flushes; a failure there is only seen through Close
    PackageFileWriter(const PackageFileWriter&) = delete;
    PackageFileWriter& operator=(const PackageFileWriter&) = delete;

    // Creates or truncates the file. False: the platform's last error says why.
    bool Open(const std::wstring& path);
    // Takes one received piece; false when a write to the file failed or came short.
    bool Write(const char* data, size_t length);
    // Writes what is buffered and closes; false when that write failed or came short.
    bool Close();

private:
    bool Flush();

    platform::File file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};
