/*
 * Holds fork-based helpers for tests. ChildProcess runs a callable in a copy of this process and
 * is reaped through Wait or its destructor. RunProgram runs an executable with the inherited
 * environment plus one variable and waits for it. The remaining functions ask whether unreaped
 * children exist or root is in effect, drop to an unprivileged user, or poll for a file.
 */
#include "ChildProcess.h"
#include "WaitUntil.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Code 1 stands for a body that threw; the exception never leaves the forked copy.
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);  // no gtest or static teardown in the copy
    }
    // A failed fork stores -1, so Started() is false and Wait() returns -1.
    pid_ = pid;
}

ChildProcess::~ChildProcess() {
    // SIGKILL is sent even to a child that has already ended; Wait then reaps it either way.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    // pid_ is cleared once waited on, so a second Wait returns -1 and the destructor sends no
    // signal.
    pid_ = -1;
    return (got > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::string& path, const std::vector<std::string>& args,
               const std::string& extraEnvironment) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The child gets this process's environment with extraEnvironment, in NAME=value form,
    // appended last.
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    if (!extraEnvironment.empty()) envp.push_back(const_cast<char*>(extraEnvironment.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasChildProcesses() {
    siginfo_t info{};
    // WNOWAIT leaves any ended child reapable, and WNOHANG returns 0 at once while children still
    // run, so the check reaps nothing.
    const int r = ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
    return r == 0;  // -1 with ECHILD: no child at all
}

bool RunsAsRoot() { return ::geteuid() == 0; }

bool BecomeUnprivilegedUser() {
    constexpr uid_t kNobody = 65534;
    // Groups are dropped before the user id, because after setresuid to nobody the process can no
    // longer change its groups.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

bool WaitForFile(const std::string& nativePath, int timeoutMs) {
    return WaitUntil(
        [&] {
            std::error_code ec;
            return std::filesystem::exists(nativePath, ec);
        },
        std::chrono::milliseconds(timeoutMs));
}

}  // namespace testing_support
