/*
 * Implements the file layer over Win32 calls, each given a path passed through ExtendedPath.
 * Failures store a Windows error code in a per-thread slot that callers read through LastError.
 * Before a file is opened for writing or replaced, and before a file is deleted, the read-only
 * attribute is tested here, so the refusal holds even where the system would allow the write. File
 * owns one handle, which moves with the object and is closed on destruction.
 */
#include "platform/Files.h"

#include <algorithm>

#include "platform/detail/Errors_win.h"
#include "platform/detail/LongPath_win.h"
#include "platform/detail/Win32.h"

namespace platform {
namespace {

using detail::ExtendedPath;
using detail::FailWithSystemError;

// Kept per thread, so one thread's failed call does not overwrite another thread's error.
thread_local uint32_t t_lastError = 0;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

DWORD DesiredAccess(FileAccess access) {
    switch (access) {
        case FileAccess::Read: return GENERIC_READ;
        case FileAccess::Write: return GENERIC_WRITE;
        case FileAccess::ReadWrite: return GENERIC_READ | GENERIC_WRITE;
    }
    return GENERIC_READ;
}

DWORD ShareMode(FileShare share) {
    switch (share) {
        case FileShare::None: return 0;
        case FileShare::Read: return FILE_SHARE_READ;
        case FileShare::ReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    return 0;
}

DWORD Disposition(FileCreate create) {
    switch (create) {
        case FileCreate::CreateAlways: return CREATE_ALWAYS;
        case FileCreate::CreateNew: return CREATE_NEW;
        case FileCreate::OpenExisting: return OPEN_EXISTING;
        case FileCreate::OpenAlways: return OPEN_ALWAYS;
    }
    return OPEN_EXISTING;
}

// CreateAlways truncates, so it counts as writing even with read access; Open's read-only test
// depends on this.
bool WantsWrite(FileAccess access, FileCreate create) {
    return access != FileAccess::Read || create == FileCreate::CreateAlways;
}

// The system refuses to write a read-only file, except where the file system's owner may
// (Wine run by root): the attribute is tested here so that it holds everywhere.
bool IsReadOnlyFile(const std::wstring& path) {
    // A missing file reads as INVALID_FILE_ATTRIBUTES and counts as not read-only, leaving the
    // later call to report its own error.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows reports "path not found" for an empty path.
bool FailEmptyPath() { return detail::FailWith(ERROR_PATH_NOT_FOUND); }

}  // namespace

uint32_t LastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

File::~File() { Close(); }

// The moved-from File gets -1, so its destructor closes nothing and the handle is closed only
// once.
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

File File::Open(const std::wstring& path, FileAccess access, FileShare share, FileCreate create,
                uint32_t attributes) {
    File file;
    if (path.empty()) {
        FailEmptyPath();
        return file;
    }
    const std::wstring systemPath = ExtendedPath(path);
    // CreateNew is skipped because it fails anyway when the file exists. A read-only file asked
    // for writing, or for CreateAlways, is refused with 5 before CreateFileW could truncate it.
    if (create != FileCreate::CreateNew && WantsWrite(access, create) && IsReadOnlyFile(systemPath)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return file;
    }
    const HANDLE h = ::CreateFileW(systemPath.c_str(), DesiredAccess(access),
                                   ShareMode(share), nullptr, Disposition(create),
                                   attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr);
    // Success leaves 183 when CreateAlways or OpenAlways found the file, else 0.
    const DWORD error = ::GetLastError();
    SetLastError(error);
    if (h == INVALID_HANDLE_VALUE) return file;
    file.handle_ = reinterpret_cast<std::intptr_t>(h);
    if (error != ERROR_ALREADY_EXISTS) SetLastError(0);
    return file;
}

bool File::Write(const void* data, size_t size, size_t* written) {
    size_t done = 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool ok = IsOpen() || detail::FailWith(ERROR_INVALID_HANDLE);
    while (ok && done < size) {
        // WriteFile takes a DWORD count, so the data goes in chunks of at most 1 GiB: 3 GiB takes
        // three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(AsHandle(handle_), bytes + done, chunk, &n, nullptr)) {
            ok = FailWithSystemError();
        } else if (n == 0) {
            // A call that succeeds but writes nothing would loop forever, so it is reported as a
            // full disk.
            ok = detail::FailWith(ERROR_DISK_FULL);
        }
        // n is added even after a failed call, so *written counts every byte that reached the
        // file.
        done += n;
    }
    if (written) *written = done;
    return ok;
}

bool File::Read(void* data, size_t size, size_t* got) {
    if (got) *got = 0;
    if (!IsOpen()) return detail::FailWith(ERROR_INVALID_HANDLE);
    DWORD n = 0;
    // One call reads at most 1 GiB; a larger request returns a short count, and the caller reads
    // again.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!::ReadFile(AsHandle(handle_), data, chunk, &n, nullptr)) {
        // A pipe whose writer is gone ends like a file.
        if (::GetLastError() != ERROR_BROKEN_PIPE) return FailWithSystemError();
        n = 0;
    }
    if (got) *got = n;
    return true;
}

bool File::Close() {
    if (!IsOpen()) return true;
    // handle_ is reset even when CloseHandle fails, so a second Close or the destructor does not
    // close it again.
    const BOOL closed = ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
    return closed || FailWithSystemError();
}

bool File::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (!IsOpen()) return detail::FailWith(ERROR_INVALID_HANDLE);
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        // An explicit offset per call: writers of different ranges do not share a position.
        OVERLAPPED at{};
        const uint64_t where = offset + done;
        // The 64-bit position is split into low and high halves: where 0x180000000 gives Offset
        // 0x80000000 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(AsHandle(handle_), bytes + done, chunk, &n, &at)) return FailWithSystemError();
        if (n == 0) return detail::FailWith(ERROR_DISK_FULL);
        done += n;
    }
    return true;
}

bool File::Size(uint64_t* size) const {
    if (!IsOpen()) return detail::FailWith(ERROR_INVALID_HANDLE);
    LARGE_INTEGER current{};
    if (!::GetFileSizeEx(AsHandle(handle_), &current)) return FailWithSystemError();
    *size = static_cast<uint64_t>(current.QuadPart);
    return true;
}

bool File::Resize(uint64_t size) {
    if (!IsOpen()) return detail::FailWith(ERROR_INVALID_HANDLE);
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    // Moving the file pointer to size and setting the end there cuts or extends the file. The
    // pointer stays at size afterwards, so a later Write continues from the new end.
    if (!::SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN) || !::SetEndOfFile(AsHandle(handle_))) {
        return FailWithSystemError();
    }
    return true;
}

// Only grows the file: one that is already at least size long is left as it is, and size 0 never
// calls Resize.
bool File::Reserve(uint64_t size) {
    uint64_t current = 0;
    if (!Size(&current)) return false;
    // Moving the end of the file allocates its clusters: a full disk fails here.
    return current >= size || Resize(size);
}

bool DeleteFileAt(const std::wstring& path) {
    if (path.empty()) return FailEmptyPath();
    const std::wstring systemPath = ExtendedPath(path);
    if (IsReadOnlyFile(systemPath)) return detail::FailWith(ERROR_ACCESS_DENIED);
    // A link to a directory is removed as a directory entry; its target stays.
    const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
    const DWORD dirLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // Only an entry with both the directory and reparse-point bits goes to RemoveDirectoryW. A
    // missing path goes to DeleteFileW, which reports the not-found error.
    const bool isDirLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & dirLink) == dirLink;
    if (!(isDirLink ? ::RemoveDirectoryW(systemPath.c_str()) : ::DeleteFileW(systemPath.c_str()))) {
        return FailWithSystemError();
    }
    SetLastError(0);
    return true;
}

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    if (from.empty() || to.empty()) return FailEmptyPath();
    const std::wstring target = ExtendedPath(to);
    // Only the target is tested here: replacing a read-only file fails with 5 and leaves both
    // files where they were.
    if (IsReadOnlyFile(target)) return detail::FailWith(ERROR_ACCESS_DENIED);
    if (!::MoveFileExW(ExtendedPath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return FailWithSystemError();
    }
    SetLastError(0);
    return true;
}

bool RemoveEmptyDirectory(const std::wstring& path) {
    if (path.empty()) return FailEmptyPath();
    if (!::RemoveDirectoryW(ExtendedPath(path).c_str())) return FailWithSystemError();
    SetLastError(0);
    return true;
}

bool MakeDirectory(const std::wstring& path) {
    if (path.empty()) return FailEmptyPath();
    if (!::CreateDirectoryW(ExtendedPath(path).c_str(), nullptr)) return FailWithSystemError();
    SetLastError(0);
    return true;
}

uint32_t GetAttributes(const std::wstring& path) {
    if (path.empty()) {
        FailEmptyPath();
        return kAttrInvalid;
    }
    // On failure, INVALID_FILE_ATTRIBUTES equals kAttrInvalid and the error is recorded. Success
    // returns every system bit, hidden, system and archive included, and leaves the last error
    // untouched.
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) FailWithSystemError();
    return attributes;
}

bool SetAttributes(const std::wstring& path, uint32_t attributes) {
    if (path.empty()) return FailEmptyPath();
    if (!::SetFileAttributesW(ExtendedPath(path).c_str(), attributes)) return FailWithSystemError();
    SetLastError(0);
    return true;
}

}  // namespace platform
