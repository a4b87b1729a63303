/*
 * Writes the bytes to a uniquely named temporary file beside the target, sets its mode, flushes it
 * to disk and renames it over the target, deleting the temporary on any failure.
 */
#include "platform/detail/AtomicFile_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::detail {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried, and a write of zero bytes counts as a
        // failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int ReplaceFileAtomically(const std::string& nativePath, const std::string& bytes, mode_t mode) {
    std::string temp = nativePath + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int err = 0;
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) err = errno ? errno : EIO;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), nativePath.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(temp.c_str());
    return err;
}

}  // namespace platform::detail
