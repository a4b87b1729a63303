#pragma once
// Read-only views of a file, for passes over large files without copying them through a
// buffer. Windows: CreateFileMapping / MapViewOfFile. POSIX: mmap, each view filled in at
// once so that a sequential pass takes no page faults. One view exists at a time; mapping
// the next one releases the previous one, so resident memory stays at one view.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // false when the file cannot be opened for reading (the last error of Files.h tells why).
    bool Open(const std::wstring& path);
    uint64_t Size() const { return size_; }
    // A view of [offset, offset + length) within the file; offset must be a multiple of
    // kViewAlignment. nullptr when the range cannot be mapped (callers then read instead).
    const unsigned char* MapView(uint64_t offset, size_t length);
    // Reads at an offset, for callers that fall back from mapping; *got 0 at the end.
    bool ReadAt(uint64_t offset, void* data, size_t size, size_t* got);
    void Close();

    static constexpr size_t kViewAlignment = 64 * 1024;

private:
    void Unmap();

    std::intptr_t handle_ = -1;  // descriptor (POSIX) or HANDLE (Windows); -1: none
    uint64_t size_ = 0;
    void* view_ = nullptr;
    size_t viewLength_ = 0;
};

}  // namespace platform
