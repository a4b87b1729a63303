#pragma once
// File operations on Windows-shaped paths, with the Windows semantics the core relies on:
// a file opened without sharing cannot be opened or deleted by anyone else until it is
// closed; the read-only attribute refuses writes and deletion. POSIX maps read-only to
// the write bits and sharing to an exclusive lock on the open file, and opens only plain
// files: a directory, FIFO or device is refused (5) instead of blocking or never ending.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };
enum class FileShare { None, Read, ReadWrite };
enum class FileCreate {
    CreateAlways,  // create or truncate
    CreateNew,     // fail when it exists
    OpenExisting,  // fail when missing
    OpenAlways,    // open, create when missing
};

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kAttrInvalid = 0xFFFFFFFF;

// The last error of the calling thread after a failed operation of this layer, in
// Windows numbering (2 not found, 3 path not found, 5 access denied, 18 no more files,
// 32 sharing violation, 80 file exists, 145 directory not empty, 183 already exists,
// 267 not a directory). A successful Open sets 183 when CreateAlways or OpenAlways found
// the file already there, else 0.
uint32_t LastError();
void SetLastError(uint32_t code);

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File Open(const std::wstring& path, FileAccess access, FileShare share,
                     FileCreate create, uint32_t attributes = kAttrNormal);
    bool IsOpen() const { return handle_ != -1; }
    // One write call: true when all bytes were written.
    bool Write(const void* data, size_t size, size_t* written = nullptr);
    // Reads up to size bytes; *got is 0 at the end of the file.
    bool Read(void* data, size_t size, size_t* got);
    bool Close();  // false when the system reports a failure (data may not have reached the disk)

    // Writes all bytes at the offset without using the file position, so threads may write
    // different ranges of one open file at once (WriteFile with an offset on Windows).
    bool WriteAt(uint64_t offset, const void* data, size_t size);
    // Makes the file at least `size` bytes long with that space taken on the disk now, so a
    // full disk fails here and not half way through the writes; new bytes read as zero.
    bool Reserve(uint64_t size);
    // Cuts or extends the file to exactly `size` bytes (SetEndOfFile).
    bool Resize(uint64_t size);
    bool Size(uint64_t* size) const;

private:
    std::intptr_t handle_ = -1;  // descriptor (POSIX) or HANDLE (Windows); -1: none
};

// Only "no sharing" is enforced between opens: a file opened with FileShare::None cannot be
// opened again, and a file that is open at all cannot be deleted (no delete sharing).
bool DeleteFileAt(const std::wstring& path);           // fails on read-only or held files
// Moves the file `from` over `to` on the same drive in one step, replacing a file there
// (Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING). Fails, leaving both as they were,
// when `to` is a directory, read-only, or in use (held open, a running program's image).
bool MoveFileReplacing(const std::wstring& from, const std::wstring& to);
bool RemoveEmptyDirectory(const std::wstring& path);    // fails unless the directory is empty
bool MakeDirectory(const std::wstring& path);           // one level; fails when it exists
// Only read-only (files) and directory are kept; a file with neither reports kAttrNormal.
uint32_t GetAttributes(const std::wstring& path);       // kAttrInvalid when missing
bool SetAttributes(const std::wstring& path, uint32_t attributes);

// Directory enumeration in the manner of FindFirstFile/FindNextFile: the pattern is a
// directory followed by "\*". "." and ".." are reported first, as on Windows.
struct FindData {
    std::wstring name;
    uint32_t attributes = 0;
};
class DirectoryFind {
public:
    explicit DirectoryFind(const std::wstring& pattern);
    ~DirectoryFind();
    DirectoryFind(const DirectoryFind&) = delete;
    DirectoryFind& operator=(const DirectoryFind&) = delete;
    bool Valid() const;       // false when the enumeration could not start
    bool Next(FindData* out);  // false when no entry is left

private:
    void* impl_ = nullptr;
};

}  // namespace platform
