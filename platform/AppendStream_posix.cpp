#include "platform/AppendStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Errors_posix.h"

namespace platform {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;

// The checks of a shared open for writing: root ignores the permission bits, so the
// read-only test is made here; the shared lock is what makes deletion wait (Files.h).
uint32_t CheckOpened(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return detail::WindowsError(errno);
    // Only a plain file: a FIFO would block the writer, a device take the lines away.
    if (!S_ISREG(st.st_mode) || (st.st_mode & kWriteBits) == 0) return kErrorAccessDenied;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? kErrorSharingViolation : detail::WindowsError(errno);
    }
    return 0;
}

}  // namespace

std::FILE* OpenAppendStream(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        SetLastError(3);
        return nullptr;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared once the file is ours.
    const int fd = ::open(native.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        detail::FailWithErrno(errno, native);
        return nullptr;
    }
    if (const uint32_t error = CheckOpened(fd); error != 0) {
        ::close(fd);
        SetLastError(error);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(fd, "a");
    if (stream == nullptr) {
        detail::FailWithErrno(errno, native);
        ::close(fd);
        return nullptr;
    }
    SetLastError(0);
    return stream;
}

}  // namespace platform
