#pragma once
// Real child processes for tests that need a second process (locks held elsewhere,
// programs started detached).
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Runs body in a forked copy of this process; its result is the child's exit code.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Wait();  // the exit code; -1 when it did not exit normally

private:
    int pid_ = -1;
};

// Runs a program to its end with one more environment variable; its exit code, -1 when
// it could not run or did not exit normally.
int RunProgram(const std::string& path, const std::vector<std::string>& args,
               const std::string& extraEnvironment = {});

// true while this process has any child, running or ended and not yet reaped.
bool HasChildProcesses();

bool RunsAsRoot();
// Drops this process to the user "nobody" (65534) for good, capabilities included; for
// use inside a ChildProcess. false when that is not possible.
bool BecomeUnprivilegedUser();

// Waits up to timeoutMs for a file to exist (a child's "ready" sign).
bool WaitForFile(const std::string& nativePath, int timeoutMs = 20000);

}  // namespace testing_support
