#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Errors_posix.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

constexpr uint32_t kErrorAlreadyExists = 183;

// "Local\name" and "Global\name" are names, not paths: separators become '_'.
std::string LockFileName(const std::wstring& name) {
    std::string file = detail::ToUtf8(name);
    for (char& c : file) {
        if (c == '/' || c == '\\') c = '_';
    }
    return file + ".lock";
}

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

NamedMutex::Result NamedMutex::Create(const std::wstring& name) {
    Close();
    if (name.empty()) {
        SetLastError(87);
        return Result::Failed;
    }
    const std::string dir = SystemRoot() + "/mutex";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + LockFileName(name);
    // The file is never removed: removing it would let a later creator lock a new file
    // while an older owner still holds the lock on the unlinked one.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        detail::FailWithErrno(errno, path);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            SetLastError(kErrorAlreadyExists);
            return Result::AlreadyExists;
        }
        detail::FailWithErrno(err, path);
        return Result::Failed;
    }
    handle_ = fd;
    SetLastError(0);
    return Result::Created;
}

void NamedMutex::Close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

}  // namespace platform
