/*
 * Gives the calling thread a mount namespace, makes every mount in it private, then mounts a tmpfs
 * of the given size over the directory, reporting the first failing step in why.
 */
#include "SmallDrive.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

bool MountSmallDrive(const std::string& directory, uint64_t bytes, std::string* why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        *why = std::string("mount namespace: ") + std::strerror(errno);
        return false;
    }
    // Mounts made from here on stay in this namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = std::string("private mounts: ") + std::strerror(errno);
        return false;
    }
    // tmpfs takes the size in bytes: 262144 gives a 256 KiB drive.
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("orvane-test", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        *why = std::string("tmpfs on ") + directory + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace testing_support
