#include "install/ProcessControl.h"

#include <vector>

#include "platform/CharCase.h"
#include "platform/Processes.h"

namespace {

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && platform::UpperCaseChar(a[i]) != platform::UpperCaseChar(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t FindProcessByName(const std::wstring& name) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::SnapshotProcesses(&processes)) return 0;
    const uint32_t self = platform::CurrentProcessId();
    for (const platform::ProcessEntry& process : processes) {
        if (process.id != self && SameNameIgnoringCase(process.exeFile, name)) return process.id;
    }
    return 0;
}

int TerminateProcessById(uint32_t id) {
    platform::ProcessHandle process = platform::ProcessHandle::Open(id);
    if (!process.IsOpen()) return 0;
    return process.Terminate(0) ? 1 : 0;
}
