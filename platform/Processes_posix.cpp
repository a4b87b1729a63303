#include "platform/Processes.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/SystemRoot.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

constexpr int kWaitForEndMs = 5000;

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when it cannot be read. A process that is reaped between the open and the read
// makes the read fail (ESRCH), and the stream throws from a failed read.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return {};
    }
}

// The executable's full path, without " (deleted)" when the file was replaced. Another
// user's process: the program named in its command line. Empty when neither is known.
std::string ExecutablePath(const std::string& procDir) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        std::string path(target, static_cast<size_t>(n));
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
            path.resize(path.size() - deleted.size());
        }
        return path;
    }
    const std::string cmdline = ReadSmallFile(procDir + "/cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string ExecutableName(const std::string& procDir, const std::string& path) {
    const std::string program = BaseName(path);
    if (!program.empty()) return program;
    std::string comm = ReadSmallFile(procDir + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

// Symbolic links resolved as far as the path exists; empty when it cannot be made absolute.
std::string RealPath(const std::string& path, const std::string& relativeTo) {
    if (path.empty()) return {};
    std::filesystem::path p(path);
    if (p.is_relative()) {
        if (relativeTo.empty()) return {};
        p = std::filesystem::path(relativeTo) / p;
    }
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(p, ec);
    if (ec) real = p.lexically_normal();
    std::string s = real.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string LinkTarget(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The ORVANE_ROOT of the process's environment as it was started; false when it has none
// (or an empty one) or the environment cannot be read (another user's process).
bool StartedWithRoot(const std::string& procDir, std::string* root) {
    const std::string block = ReadSmallFile(procDir + "/environ");
    const std::string name = "ORVANE_ROOT=";
    for (size_t at = 0; at < block.size();) {
        size_t end = block.find('\0', at);
        if (end == std::string::npos) end = block.size();
        if (block.compare(at, name.size(), name) == 0 && end > at + name.size()) {
            *root = block.substr(at + name.size(), end - at - name.size());
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool IsInside(const std::string& path, const std::string& dir) {
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

// Two system roots are two machines. A process belongs to the root named by its
// ORVANE_ROOT; one started without it belongs to the root its executable lies in.
bool BelongsToRoot(const std::string& procDir, const std::string& executable, const std::string& root) {
    std::string started;
    if (StartedWithRoot(procDir, &started)) return RealPath(started, LinkTarget(procDir + "/cwd")) == root;
    return IsInside(RealPath(executable, {}), root);
}

// A process that has ended but was not yet reaped by its parent is no longer running;
// Windows lists no such process.
bool HasEnded(const std::string& procDir) {
    const std::string stat = ReadSmallFile(procDir + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool HasExited(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool IsNumber(const char* text) {
    if (*text == '\0') return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

}  // namespace

bool SnapshotProcesses(std::vector<ProcessEntry>* out) {
    out->clear();
    const std::string root = RealPath(SystemRoot(), {});
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    while (dirent* entry = ::readdir(proc)) {
        if (!IsNumber(entry->d_name)) continue;
        const unsigned long id = std::strtoul(entry->d_name, nullptr, 10);
        const std::string dir = std::string("/proc/") + entry->d_name;
        if (HasEnded(dir)) continue;
        const std::string executable = ExecutablePath(dir);
        const std::string name = ExecutableName(dir, executable);
        if (name.empty()) continue;  // ended while we looked
        if (!BelongsToRoot(dir, executable, root)) continue;
        out->push_back(ProcessEntry{static_cast<uint32_t>(id), detail::FromUtf8(name)});
    }
    ::closedir(proc);
    std::sort(out->begin(), out->end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return true;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

ProcessHandle::~ProcessHandle() { Close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

ProcessHandle ProcessHandle::Open(uint32_t id) {
    ProcessHandle handle;
    if (id == 0 || id > static_cast<uint32_t>(INT_MAX)) return handle;
    // A process descriptor names this very process even if its id is reused later.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
    if (fd < 0) return handle;
    // Opening for "all access" fails without the right to end it.
    if (HasExited(fd) || ::syscall(SYS_pidfd_send_signal, fd, 0, nullptr, 0) != 0) {
        ::close(fd);
        return handle;
    }
    handle.handle_ = fd;
    return handle;
}

bool ProcessHandle::Terminate(uint32_t /*exitCode*/) {
    if (handle_ < 0 || HasExited(handle_)) return false;
    if (::syscall(SYS_pidfd_send_signal, handle_, SIGKILL, nullptr, 0) != 0) return false;
    // The descriptor becomes readable once the process has ended.
    pollfd p{static_cast<int>(handle_), POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, kWaitForEndMs);
    } while (r < 0 && errno == EINTR);
    return true;
}

void ProcessHandle::Close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

}  // namespace platform
