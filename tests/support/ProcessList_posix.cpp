/*
 * Builds a failure message by scanning /proc for processes whose program name is in the given
 * list, reading each one's owner and ORVANE_ROOT, and checking it against a platform snapshot
 * taken once at the start. Any read failure turns into a placeholder in the line rather than an
 * error.
 */
#include "ProcessList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Processes.h"

namespace testing_support {
namespace {

std::string ReadProcFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        return {};
    }
}

// Falls back to argv[0] from cmdline when the exe link can't be read, drops the " (deleted)"
// suffix of a removed binary and keeps the part after the last slash, or the whole path when there
// is none: "/opt/a/ovClient.exe (deleted)" gives "ovClient.exe".
std::string ProgramName(const std::string& dir) {
    std::error_code ec;
    std::string path = std::filesystem::read_symlink(dir + "/exe", ec).string();
    if (ec) {
        const std::string cmdline = ReadProcFile(dir + "/cmdline");
        path = cmdline.substr(0, cmdline.find('\0'));
    }
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path.substr(path.find_last_of('/') + 1);
}

std::string StartedRoot(const std::string& dir) {
    const std::string env = ReadProcFile(dir + "/environ");
    // "?" means environ couldn't be read; "(none)" below means it was read but had no ORVANE_ROOT
    // entry.
    if (env.empty()) return "?";
    const std::string name = "ORVANE_ROOT=";
    for (size_t at = 0; at < env.size();) {
        // The last entry may lack its NUL, so find gives npos and min caps it at the end.
        const size_t end = std::min(env.find('\0', at), env.size());
        if (env.compare(at, name.size(), name) == 0) return env.substr(at + name.size(), end - at - name.size());
        at = end + 1;
    }
    return "(none)";
}

}  // namespace

std::string DescribeProcesses(const std::vector<std::string>& names) {
    std::vector<platform::ProcessEntry> listed;
    platform::SnapshotProcesses(&listed);
    std::string text;
    DIR* proc = opendir("/proc");
    while (proc != nullptr) {
        const dirent* entry = readdir(proc);
        if (entry == nullptr) break;
        const std::string id = entry->d_name;
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string dir = "/proc/" + id;
        const std::string name = ProgramName(dir);
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        struct stat st {};
        // The owner of the /proc/<id> directory is the process's uid.
        const std::string uid = stat(dir.c_str(), &st) == 0 ? std::to_string(st.st_uid) : "?";
        const bool inSnapshot = std::any_of(listed.begin(), listed.end(), [&](const platform::ProcessEntry& p) {
            return std::to_string(p.id) == id;
        });
        text += id + " " + name + " uid=" + uid + " root=" + StartedRoot(dir) +
                (inSnapshot ? " listed" : " not listed") + "\n";
    }
    if (proc != nullptr) closedir(proc);
    if (!text.empty()) return "processes found:\n" + text;
    text = "no process named";
    for (const std::string& name : names) text += " " + name;
    return text;
}

}  // namespace testing_support
