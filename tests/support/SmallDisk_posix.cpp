#include "SmallDisk.h"

#include <sched.h>
#include <sys/mount.h>

namespace testing_support {

bool MountSmallDisk(const std::string& nativeDir, uint64_t bytes) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    // Private first, so the mount below never reaches the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", nativeDir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace testing_support
