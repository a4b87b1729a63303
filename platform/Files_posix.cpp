#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Errors_posix.h"

namespace platform {
namespace {

using detail::FailWithErrno;

thread_local uint32_t t_lastError = 0;

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorDirectory = 267;

int AccessFlags(FileAccess access) {
    switch (access) {
        case FileAccess::Read: return O_RDONLY;
        case FileAccess::Write: return O_WRONLY;
        case FileAccess::ReadWrite: return O_RDWR;
    }
    return O_RDONLY;
}

bool WantsWrite(FileAccess access, FileCreate create) {
    return access != FileAccess::Read || create == FileCreate::CreateAlways;
}

// Opens an existing file or creates it, as `create` allows. Truncation is left to the
// caller: a file held by someone else must not lose its bytes before the lock is tested.
// O_NONBLOCK keeps a FIFO from blocking the open.
int OpenOrCreate(const std::string& native, int flags, FileCreate create, bool* created) {
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (create != FileCreate::CreateNew) {
            const int fd = ::open(native.c_str(), flags);
            if (fd >= 0 || errno != ENOENT || create == FileCreate::OpenExisting) {
                *created = false;
                return fd;
            }
        }
        const int fd = ::open(native.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST || create == FileCreate::CreateNew) {
            *created = fd >= 0;
            return fd;
        }
        // Someone created it between the two opens: open the existing one.
    }
    errno = EBUSY;
    return -1;
}

// The checks Windows makes on an opened handle. The read-only test is made here and not
// left to the kernel because root ignores permission bits.
uint32_t CheckOpened(int fd, FileAccess access, FileShare share, FileCreate create,
                     bool created) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return detail::WindowsError(errno);
    // A directory, FIFO or device is no file to read or write: a FIFO would block, a
    // device never end.
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
    if (!created && WantsWrite(access, create) && (st.st_mode & kWriteBits) == 0) {
        return kErrorAccessDenied;
    }
    const int lock = (share == FileShare::None ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, lock) != 0) {
        return errno == EWOULDBLOCK ? kErrorSharingViolation : detail::WindowsError(errno);
    }
    return 0;
}

// Windows reports "path not found" for an empty path.
bool FailEmptyPath() {
    t_lastError = 3;
    return false;
}

}  // namespace

uint32_t LastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

File::~File() { Close(); }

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
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        SetLastError(3);
        return file;
    }
    bool created = false;
    const int fd = OpenOrCreate(native, AccessFlags(access), create, &created);
    if (fd < 0) {
        FailWithErrno(errno, native);
        return file;
    }
    file.handle_ = fd;
    if (const uint32_t error = CheckOpened(fd, access, share, create, created); error != 0) {
        file.Close();
        SetLastError(error);
        return file;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (created && (attributes & kAttrReadOnly) != 0) {
        // Like Windows: the new file is read-only, the handle that made it still writes.
        struct stat st;
        if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & 07777 & ~kWriteBits);
    }
    if (create == FileCreate::CreateAlways && !created && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        file.Close();
        FailWithErrno(err, native);
        return file;
    }
    // Hidden, system and archive have no place on POSIX and are not kept.
    const bool existed = !created && (create == FileCreate::CreateAlways ||
                                      create == FileCreate::OpenAlways);
    SetLastError(existed ? kErrorAlreadyExists : 0);
    return file;
}

bool File::Write(const void* data, size_t size, size_t* written) {
    size_t done = 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool ok = handle_ >= 0;
    if (!ok) SetLastError(6);  // invalid handle
    while (ok && done < size) {
        const ssize_t n = ::write(handle_, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = FailWithErrno(n < 0 ? errno : ENOSPC);
        }
    }
    if (written) *written = done;
    return ok;
}

bool File::Read(void* data, size_t size, size_t* got) {
    if (got) *got = 0;
    if (handle_ < 0) {
        SetLastError(6);
        return false;
    }
    ssize_t n;
    do {
        n = ::read(handle_, data, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FailWithErrno(errno);
    if (got) *got = static_cast<size_t>(n);
    return true;
}

bool File::Close() {
    if (handle_ < 0) return true;
    const int result = ::close(handle_);  // drops the lock with the last descriptor
    handle_ = -1;
    if (result == 0 || errno == EINTR) return true;  // after EINTR the descriptor is gone all the same
    return FailWithErrno(errno);
}

bool File::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (static_cast<int>(handle_) < 0) {
        SetLastError(6);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(static_cast<int>(handle_), bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return FailWithErrno(n < 0 ? errno : ENOSPC);
        }
    }
    return true;
}

bool File::Reserve(uint64_t size) {
    if (static_cast<int>(handle_) < 0) {
        SetLastError(6);
        return false;
    }
    if (size == 0) return true;
    int result;
    do {
        result = ::posix_fallocate(static_cast<int>(handle_), 0, static_cast<off_t>(size));
    } while (result == EINTR);
    return result == 0 || FailWithErrno(result);
}

bool File::Resize(uint64_t size) {
    if (static_cast<int>(handle_) < 0) {
        SetLastError(6);
        return false;
    }
    return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0 || FailWithErrno(errno);
}

bool File::Size(uint64_t* size) const {
    struct stat st;
    if (static_cast<int>(handle_) < 0 || ::fstat(static_cast<int>(handle_), &st) != 0) {
        SetLastError(static_cast<int>(handle_) < 0 ? 6 : detail::WindowsError(errno));
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool DeleteFileAt(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    struct stat st;
    if (native.empty()) return FailEmptyPath();
    if (::lstat(native.c_str(), &st) != 0) return FailWithErrno(errno, native);
    if (S_ISDIR(st.st_mode)) return FailWithErrno(EISDIR);
    const bool isLink = S_ISLNK(st.st_mode);
    if (!isLink && (st.st_mode & kWriteBits) == 0) return FailWithErrno(EACCES);
    // A file open anywhere holds a lock; taking the exclusive lock proves nobody has it
    // open, and holding it across the unlink keeps anyone from opening it meanwhile.
    int fd = -1;
    if (S_ISREG(st.st_mode)) {
        fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            SetLastError(kErrorSharingViolation);
            return false;
        }
    }
    const int result = ::unlink(native.c_str());
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (result != 0) return FailWithErrno(err, native);
    SetLastError(0);
    return true;
}

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    const std::string source = ToNativePath(from);
    const std::string target = ToNativePath(to);
    if (source.empty() || target.empty()) return FailEmptyPath();
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return FailWithErrno(errno, source);
    if (S_ISDIR(st.st_mode)) return FailWithErrno(EACCES);
    int fd = -1;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return FailWithErrno(EACCES);
        if (!S_ISLNK(st.st_mode) && (st.st_mode & kWriteBits) == 0) return FailWithErrno(EACCES);
        if (S_ISREG(st.st_mode)) {
            // Opening for writing fails on a running program's image (ETXTBSY); the lock,
            // held across the rename, proves nobody has the file open.
            fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) return FailWithErrno(errno, target);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                SetLastError(kErrorSharingViolation);
                return false;
            }
        }
    } else if (errno != ENOENT) {
        return FailWithErrno(errno, target);
    }
    const int result = ::rename(source.c_str(), target.c_str());
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (result != 0) return FailWithErrno(err, target);
    SetLastError(0);
    return true;
}

bool RemoveEmptyDirectory(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) return FailEmptyPath();
    if (::rmdir(native.c_str()) == 0) {
        SetLastError(0);
        return true;
    }
    if (errno == ENOTDIR) {
        SetLastError(kErrorDirectory);
        return false;
    }
    return FailWithErrno(errno == EEXIST ? ENOTEMPTY : errno, native);
}

bool MakeDirectory(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) return FailEmptyPath();
    if (::mkdir(native.c_str(), 0777) == 0) {
        SetLastError(0);
        return true;
    }
    if (errno == EEXIST) {
        SetLastError(kErrorAlreadyExists);
        return false;
    }
    return FailWithErrno(errno == ENOENT ? ENOTDIR : errno, native);  // a missing parent: 3
}

uint32_t GetAttributes(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    struct stat st;
    if (native.empty()) {
        FailEmptyPath();
        return kAttrInvalid;
    }
    if (::stat(native.c_str(), &st) != 0) {
        FailWithErrno(errno, native);
        return kAttrInvalid;
    }
    if (S_ISDIR(st.st_mode)) return kAttrDirectory;
    return (st.st_mode & kWriteBits) == 0 ? kAttrReadOnly : kAttrNormal;
}

bool SetAttributes(const std::wstring& path, uint32_t attributes) {
    const std::string native = ToNativePath(path);
    struct stat st;
    if (native.empty()) return FailEmptyPath();
    if (::stat(native.c_str(), &st) != 0) return FailWithErrno(errno, native);
    // Read-only is kept for files only: on a directory the write bits would also stop
    // new files inside it, which the Windows attribute does not. Hidden, system and
    // archive are accepted and dropped.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(0);
        return true;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
        mode &= ~kWriteBits;
    } else if ((mode & kWriteBits) == 0) {
        mode |= S_IWUSR;
    }
    if (mode != (st.st_mode & 07777) && ::chmod(native.c_str(), mode) != 0) {
        return FailWithErrno(errno, native);
    }
    SetLastError(0);
    return true;
}

}  // namespace platform
