// Tests that start or end processes under the client's names ("ovClient.exe",
// "QtWebEngineProcess.exe") work on the machine's process list, so two of them would end
// each other's processes. Within one ctest run a resource lock keeps them apart; this file
// lock keeps them apart from the test runs of other build trees on the same machine too.
// tests/CMakeLists.txt hands the lock file to exactly those tests in
// ORVANE_CLIENT_PROCESS_LOCK; the lock is taken before main and held until the process
// ends. This file is built into each test program (not the support library), so that it
// is always linked.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Longer than any one test of another tree holds it, and shorter than a test's own time
// limit: a holder that hangs is ended by its own limit, and a test that waited this long
// goes on without the lock rather than fail for it.
constexpr auto kLongestWait = std::chrono::seconds(240);

int TakeClientProcessLock() {
    const char* path = std::getenv("ORVANE_CLIENT_PROCESS_LOCK");
    if (path == nullptr || *path == '\0') return -1;
    // Not inherited by the programs a test starts: a client left running must not keep it.
    const int fd = ::open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "client process lock %s: %s; going on without it\n", path, std::strerror(errno));
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            std::fprintf(stderr, "client process lock %s: %s; going on without it\n", path, std::strerror(errno));
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "client process lock %s still held elsewhere; going on without it\n", path);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fd;
}

[[maybe_unused]] const int g_clientProcessLock = TakeClientProcessLock();

}  // namespace
