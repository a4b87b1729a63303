/*
 * Runs a program in a forked child with stdin from /dev/null and stdout and stderr redirected to
 * two files. It polls the child until it exits or the deadline passes, then reads both files back.
 * EndProgramsUnder scans /proc for processes whose executable path lies under a directory and
 * kills them with SIGKILL, repeating until none remain.
 */
#include "CapturedRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TestRoot.h"

namespace testing_support {

CapturedRun RunCaptured(const std::vector<std::string>& argv, const std::string& directory, int timeoutMs) {
    // The pid and a per-process counter make the file names unique, so threads or test processes
    // sharing one directory never overwrite each other's output.
    static std::atomic<int> serial{0};
    const std::string stem = directory + "/run-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    CapturedRun run;
    if (argv.empty()) return run;
    // execv wants non-const char*, so the strings are copied and the copies' buffers are used.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return run;
    // Exit code 127 from the child means a file could not be opened or execv failed; the parent
    // cannot tell this from the program's own 127.
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    while (!ended) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            ended = true;
        } else if (got < 0 || std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            ended = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    // The output files are read even after a kill, so a timed-out run still shows what it printed.
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}

namespace {

std::vector<pid_t> ProgramsUnder(const std::string& prefix) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries of /proc are processes; an exe link that cannot be read, such as
        // another user's process or one that just ended, is skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", linkError).string();
        if (!linkError && exe.rfind(prefix, 0) == 0) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

}  // namespace

void EndProgramsUnder(const std::string& nativeDir) {
    // A trailing slash is added so /opt/a does not match /opt/ab; a prefix shorter than two
    // characters, empty or just a slash, would match every program and is refused.
    const std::string prefix = nativeDir.empty() || nativeDir.back() == '/' ? nativeDir : nativeDir + "/";
    if (prefix.size() < 2) return;
    // Up to 100 rounds about 20 ms apart, roughly two seconds, each rescanning /proc so processes
    // that appear later under the prefix are caught too; after the last round it returns silently.
    for (int round = 0; round < 100; ++round) {
        const std::vector<pid_t> running = ProgramsUnder(prefix);
        if (running.empty()) return;
        for (pid_t pid : running) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace testing_support
