#include "platform/detail/Spawn_posix.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/SystemRoot.h"

extern char** environ;

namespace platform::detail {
namespace {

// Only async-signal-safe calls between fork and exec: the parent may have other threads.
[[noreturn]] void ReportAndExit(int pipeFd, int err) {
    ssize_t ignored = ::write(pipeFd, &err, sizeof err);
    (void)ignored;
    ::_exit(127);
}

[[noreturn]] void RunGrandchild(const char* program, char* const* argv, char* const* envp,
                                const char* dir, int pipeFd) {
    ::setsid();
    if (pipeFd <= 2) {
        // The standard streams are about to be replaced; keep the report pipe clear of them.
        const int moved = ::fcntl(pipeFd, F_DUPFD_CLOEXEC, 3);
        if (moved >= 0) pipeFd = moved;
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (devNull > 2) ::close(devNull);
    }
    // Descriptors this process opened without close-on-exec stay out of the program.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    if (dir != nullptr && ::chdir(dir) != 0) ReportAndExit(pipeFd, errno);
    ::execve(program, argv, envp);
    ReportAndExit(pipeFd, errno);
}

// This process's environment with the system root in ORVANE_ROOT: a program started
// here runs on the same emulated machine and is one of its processes.
std::vector<std::string> EnvironmentWithRoot() {
    const std::string name = "ORVANE_ROOT=";
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, name.c_str(), name.size()) != 0) env.emplace_back(*e);
    }
    env.push_back(name + SystemRoot());
    return env;
}

}  // namespace

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir, int* error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = EnvironmentWithRoot();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = errno;
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The middle process ends at once; the program is re-parented and never a zombie.
        ::close(pipeFds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) RunGrandchild(program.c_str(), argv.data(), envp.data(), dir, pipeFds[1]);
        if (grandchild < 0) ReportAndExit(pipeFds[1], errno);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        *error = forkError;
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when exec succeeds; a failing step writes its errno first.
    int reported = 0;
    ssize_t n;
    do {
        n = ::read(pipeFds[0], &reported, sizeof reported);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    if (n == static_cast<ssize_t>(sizeof reported)) {
        *error = reported;
        return false;
    }
    *error = 0;
    return true;
}

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;  // never the current directory
        const std::string candidate = dir + "/" + program;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace platform::detail
