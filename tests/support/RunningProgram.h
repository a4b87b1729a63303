#pragma once
// A program started as a child process of the test: watched, killed and reaped.
#include <string>
#include <vector>

namespace testing_support {

class RunningProgram {
public:
    // Starts program with args (argv[0] is the program path); env entries "NAME=value"
    // are added to the environment.
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {});
    ~RunningProgram();  // kills and reaps it when still running
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    int pid() const { return pid_; }
    bool Running();                       // not yet ended (reaps it when it has)
    // Waits until the child runs the program it was started with (exec done).
    bool WaitUntilStarted(int timeoutMs);
    // Waits for the end: the exit code, 128 + signal when killed, -1 on time-out.
    int Wait(int timeoutMs);
    bool KilledBySigkill() const { return signal_ == 9; }
    void Kill();  // SIGKILL, not reaped

private:
    std::string program_;
    int pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    int signal_ = 0;
};

}  // namespace testing_support
