/*
 * Forks and execs a program, then tracks it by polling waitpid without blocking; Running is the
 * one place that reaps and records the end, and WaitUntilStarted, Wait and the destructor all go
 * through it.
 */
#include "RunningProgram.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <thread>

namespace testing_support {

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env)
    : program_(program) {
    // argv is built before fork, so the child uses pointers into args with no allocation after the
    // fork.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        // putenv runs only in the child, leaving the test's environment untouched; 127 reports an
        // exec that failed.
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        Wait(10000);
    }
}

void RunningProgram::Kill() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

bool RunningProgram::Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    reaped_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A SIGKILL end gives 128 + 9 = 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + signal_;
    return false;
}

bool RunningProgram::WaitUntilStarted(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string want = std::filesystem::weakly_canonical(program_).string();
    while (Running()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
        // Before exec the link still names the test binary, so a match means exec is done; a child
        // that exits first gives false.
        if (!ec && exe.string() == want) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int RunningProgram::Wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

}  // namespace testing_support
