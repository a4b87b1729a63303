/*
 * Emulates the Windows shell on POSIX. Each ShellOpen call is first appended to shell.log. A URL
 * then goes to xdg-open, a regular file with an execute bit is started detached with split
 * parameters, and anything else goes to xdg-open as a document. ShellOpenHistory parses the same
 * log back, so it sees opens from every process using the root. Special folders are created under
 * the emulated profile, and the COM calls do nothing.
 */
#include "platform/Shell.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/AppendStream.h"
#include "platform/FileContents.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Errors_posix.h"
#include "platform/detail/Spawn_posix.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

// Serializes appends to and reads of the log within this process only.
std::mutex g_logLock;

void RecordOpen(const std::wstring& target, const std::wstring& parameters, ShowState show) {
    std::string line = detail::ToUtf8(target) + "\t" + detail::ToUtf8(parameters) + "\t" +
                       std::to_string(static_cast<int>(show)) + "\n";
    std::lock_guard<std::mutex> guard(g_logLock);
    // Through the file layer: a FIFO or device in the log's place is refused, not waited on.
    const uint32_t lastError = LastError();  // the record leaves the caller's error alone
    if (std::FILE* log = OpenAppendStream(FromNativePath(SystemRoot() + "/shell.log"))) {
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
    SetLastError(lastError);
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// A scheme of two or more characters and a colon; "C:" is a drive, not a scheme.
bool IsUrl(const std::wstring& target) {
    if (target.empty() || !IsAsciiLetter(target[0])) return false;
    size_t i = 1;
    while (i < target.size() && (IsAsciiLetter(target[i]) || (target[i] >= L'0' && target[i] <= L'9') ||
                                 target[i] == L'+' || target[i] == L'-' || target[i] == L'.')) {
        ++i;
    }
    return i >= 2 && i < target.size() && target[i] == L':';
}

// Split at blanks; a double-quoted run keeps its blanks and loses the quotes.
std::vector<std::string> SplitParameters(const std::wstring& parameters) {
    std::vector<std::string> args;
    std::wstring current;
    bool quoted = false, inArg = false;
    for (wchar_t c : parameters) {
        // Example: x"y z" -k "" gives xy z, then -k, then an empty argument, because a quote marks
        // an argument even when it adds no character.
        if (c == L'"') {
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (c == L' ' || c == L'\t')) {
            if (inArg) args.push_back(detail::ToUtf8(current));
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(detail::ToUtf8(current));
    return args;
}

bool Start(const std::string& program, const std::vector<std::string>& args,
           const std::string& workingDir) {
    int error = 0;
    if (detail::SpawnDetached(program, args, workingDir, &error)) {
        SetLastError(0);
        return true;
    }
    return detail::FailWithErrno(error, program);
}

// The desktop's opener, when there is a desktop to show anything on.
bool OpenWithDesktop(const std::string& what) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string opener = detail::FindOnPath("xdg-open");
    // Needs xdg-open on the PATH and a non-empty DISPLAY or WAYLAND_DISPLAY. The target is passed
    // as the single argument, and no working directory is set.
    if (opener.empty() || !((x11 && *x11) || (wayland && *wayland))) {
        SetLastError(1155);  // no application is associated
        return false;
    }
    return Start(opener, {what}, {});
}

}  // namespace

bool ShellOpen(const std::wstring& target, const std::wstring& parameters,
               const std::wstring& workingDir, ShowState show) {
    // Recorded before any check, so the history also holds failed and empty targets.
    RecordOpen(target, parameters, show);
    if (target.empty()) {
        SetLastError(2);
        return false;
    }
    if (IsUrl(target)) return OpenWithDesktop(detail::ToUtf8(target));
    const std::string program = ToNativePath(target);
    struct stat st;
    if (::stat(program.c_str(), &st) != 0) return detail::FailWithErrno(errno, program);
    // Any execute bit on a regular file counts. Directories and other files are opened as
    // documents, and their parameters and working directory are not used.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
        return Start(program, SplitParameters(parameters), ToNativePath(workingDir));
    }
    return OpenWithDesktop(program);  // a document: its application opens it
}

std::vector<ShellOpenEntry> ShellOpenHistory() {
    std::vector<ShellOpenEntry> entries;
    std::lock_guard<std::mutex> guard(g_logLock);
    std::string text;
    ReadFileContents(FromNativePath(SystemRoot() + "/shell.log"), &text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> parts(1);
        for (char c : line) {
            if (c == '\t') {
                parts.emplace_back();
            } else {
                parts.back() += c;
            }
        }
        // Short lines are padded to three fields, so a missing show state reads as 0. Fields after
        // the third are dropped.
        parts.resize(3);
        ShellOpenEntry entry{detail::FromUtf8(parts[0]), detail::FromUtf8(parts[1]), 0};
        entry.show = std::atoi(parts[2].c_str());
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::wstring GetSpecialFolder(SpecialFolder folder) {
    const std::wstring dir = GetUserProfileDirectory() +
                             (folder == SpecialFolder::Programs ? L"\\Start Menu\\Programs"
                                                                : L"\\Desktop");
    std::error_code ec;
    // Errors are ignored, and the path is returned whether or not it could be created.
    std::filesystem::create_directories(ToNativePath(dir), ec);
    return dir;
}

bool InitializeCom() { return true; }
void UninitializeCom() {}

}  // namespace platform
