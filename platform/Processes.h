#pragma once
// Processes of the system: a snapshot with each process's executable file name, and
// ending a process by its id.
// Windows: a tool-help snapshot (its order), OpenProcess / TerminateProcess.
// POSIX: /proc in id order; the name is that of the executable file (/proc/<id>/exe,
// without " (deleted)" when the file was replaced), else of the program in its command
// line, else the kernel's short name. Ending sends SIGKILL. Each system root is a machine
// of its own: only its processes are listed, those started with its ORVANE_ROOT in their
// environment and, started without one, those whose executable lies inside the root.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    uint32_t id = 0;
    std::wstring exeFile;  // file name without directory, e.g. "ovClient.exe"
};

// false when the process list cannot be read.
bool SnapshotProcesses(std::vector<ProcessEntry>* out);

uint32_t CurrentProcessId();

// A process opened to be ended; closed with the object.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // Fails when the process does not exist or may not be ended by this one.
    static ProcessHandle Open(uint32_t id);
    bool IsOpen() const { return handle_ != -1; }
    // Ends the process at once. Windows hands the exit code over; POSIX cannot (a killed
    // process reports SIGKILL) and waits until the process is gone, at most a few seconds.
    // true when the process was ended.
    bool Terminate(uint32_t exitCode);
    void Close();

private:
    std::intptr_t handle_ = -1;  // descriptor (POSIX) or HANDLE (Windows); -1: none
};

}  // namespace platform
