/*
 * Windows process list and process handles. A tool-help snapshot lists every process, and
 * ProcessHandle keeps its HANDLE stored as an integer, with -1 meaning none. The handle is opened
 * with terminate and synchronize rights, so Terminate can both end the process and wait for it to
 * be gone.
 */
#include "platform/Processes.h"

#include "platform/detail/Win32.h"
#include <tlhelp32.h>

namespace platform {
namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

constexpr DWORD kEndWaitMs = 5000;

}  // namespace

bool SnapshotProcesses(std::vector<ProcessEntry>* out) {
    out->clear();
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    // dwSize must be set before Process32FirstW is called. Entries are appended unfiltered, in the
    // snapshot's own order.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        out->push_back(ProcessEntry{entry.th32ProcessID, entry.szExeFile});
    }
    ::CloseHandle(snapshot);
    return true;
}

uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

ProcessHandle::~ProcessHandle() { Close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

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
    // SYNCHRONIZE is requested so the handle can be waited on, both just below and in Terminate.
    const HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (h == nullptr) return handle;
    // A process that already ended can still be opened while someone holds it.
    if (::WaitForSingleObject(h, 0) == WAIT_OBJECT_0) {
        ::CloseHandle(h);
        return handle;
    }
    handle.handle_ = reinterpret_cast<std::intptr_t>(h);
    return handle;
}

// The end is asynchronous: waiting for it means the files the process held are free.
bool ProcessHandle::Terminate(uint32_t exitCode) {
    if (!IsOpen()) return false;
    if (!::TerminateProcess(AsHandle(handle_), exitCode)) return false;
    ::WaitForSingleObject(AsHandle(handle_), kEndWaitMs);
    return true;
}

void ProcessHandle::Close() {
    if (IsOpen()) ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
}

}  // namespace platform
