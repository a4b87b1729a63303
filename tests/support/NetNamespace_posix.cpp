/*
 * Moves the calling thread into a new network namespace, falling back to a new user namespace plus
 * network namespace when a plain one is refused, and then brings up loopback. EnterPrivateNetwork
 * drives this order; the helpers report failures through the shared reason string, which the
 * fallback appends to.
 */
#include "NetNamespace.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {
namespace {

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    // Only a single write that takes the whole text counts as success.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool BringLoopbackUp(std::string* why) {
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first so that setting IFF_UP keeps the others; the datagram socket serves
    // only as a handle for the ioctls.
    bool ok = ioctl(sock, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        ok = ioctl(sock, SIOCSIFFLAGS, &request) == 0;
    }
    if (!ok) *why = std::string("bringing lo up: ") + std::strerror(errno);
    close(sock);
    return ok;
}

bool EnterUserAndNetworkNamespace(std::string* why) {
    // Read before unshare, since afterwards, until the maps are written, the ids read back as
    // unmapped.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        *why += std::string("; user and network namespace: ") + std::strerror(errno);
        return false;
    }
    // Root inside the new user namespace, so "lo" may be configured and port 443 bound.
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        *why += "; cannot map the user into the new user namespace";
        return false;
    }
    return true;
}

}  // namespace

bool EnterPrivateNetwork(std::string* why) {
    // Per process, not per thread: after one success every later call returns true at once.
    static bool entered = false;
    if (entered) return true;
    why->clear();
    if (unshare(CLONE_NEWNET) != 0) {
        *why = std::string("network namespace: ") + std::strerror(errno);
        if (!EnterUserAndNetworkNamespace(why)) return false;
    }
    if (!BringLoopbackUp(why)) return false;
    entered = true;
    return true;
}

}  // namespace testing_support
