/*
 * Finds the installer's processes by executable name through a process snapshot and ends them.
 * ProcessesNamed builds the one list that every public function uses: it drops the installer's own
 * id and compares names letter by letter with case folded. EndProcessesByName repeats list, end
 * and settle until the list comes back empty or the round limit is reached. EndListedProcess
 * checks the list again when a termination fails.
 */
#include "install/ProcessControl.h"

#include <vector>

#include "platform/CharCase.h"
#include "platform/Clock.h"
#include "platform/Processes.h"

namespace {

// A client that keeps coming back is not chased for ever.
constexpr int kEndRounds = 5;

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The exact comparison comes first, which spares the case mapping for equal characters;
        // the lengths already match, so index i is valid in both strings.
        if (a[i] != b[i] && platform::UpperCaseChar(a[i]) != platform::UpperCaseChar(b[i])) {
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> ProcessesNamed(const std::wstring& name) {
    std::vector<uint32_t> ids;
    std::vector<platform::ProcessEntry> processes;
    if (!platform::SnapshotProcesses(&processes)) return ids;
    const uint32_t self = platform::CurrentProcessId();
    for (const platform::ProcessEntry& process : processes) {
        if (process.id != self && SameNameIgnoringCase(process.exeFile, name)) ids.push_back(process.id);
    }
    return ids;
}

}  // namespace

uint32_t FindProcessByName(const std::wstring& name) {
    const std::vector<uint32_t> ids = ProcessesNamed(name);
    return ids.empty() ? 0 : ids.front();
}

int TerminateProcessById(uint32_t id) {
    platform::ProcessHandle process = platform::ProcessHandle::Open(id);
    if (!process.IsOpen()) return 0;
    return process.Terminate(0) ? 1 : 0;
}

bool EndListedProcess(uint32_t id, const std::wstring& name) {
    if (TerminateProcessById(id) != 0) return true;
    // It could not be opened or ended: fine when it has ended on its own meanwhile.
    for (uint32_t left : ProcessesNamed(name)) {
        if (left == id) return false;
    }
    return true;
}

bool EndProcessesByName(const std::wstring& name, unsigned settleMs, unsigned* ended) {
    if (ended) *ended = 0;
    for (int round = 0;; ++round) {
        const std::vector<uint32_t> ids = ProcessesNamed(name);
        if (ids.empty()) return true;
        // This is checked after the listing, so a sixth listing that finds nothing still succeeds;
        // at most five rounds of ending are made.
        if (round == kEndRounds) return false;
        for (uint32_t id : ids) {
            if (!EndListedProcess(id, name)) return false;
            if (ended) ++*ended;
        }
        platform::SleepMs(settleMs);
    }
}
