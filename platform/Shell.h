#pragma once
// The shell: "open" of a file or URL, special folders and shell links.
// POSIX: every "open" is appended to "shell.log" under the system root (one line:
// target TAB parameters TAB show state); a URL then goes to xdg-open when present, a
// file is started as a detached child process from its mapped path with the parameters
// split at blanks (a double-quoted run keeps its blanks). A URL, or a file that is not
// executable, goes to xdg-open only when it is installed and a display is set; without
// them ShellOpen is false. Special folders live under the root's C: drive. A shell link
// is a desktop entry file under the link's name ("[Desktop Entry]", Type=Application,
// Name= the link's name without ".lnk", Exec= the mapped target, quoted as desktop entries
// require when it holds a blank, Path= the mapped working directory when given,
// Comment= the description when given), replaced atomically.
#include <string>
#include <vector>

namespace platform {

enum class ShowState { Hide = 0, Normal = 1, Show = 5 };

// true when the target was handed over (a URL to the browser, a file started).
bool ShellOpen(const std::wstring& target, const std::wstring& parameters,
               const std::wstring& workingDir, ShowState show);

// The opens handed to the shell so far, oldest first, for tests of what the installer
// opened. POSIX: read back from "shell.log" (every process of the root); Windows: those of
// this process.
struct ShellOpenEntry {
    std::wstring target;
    std::wstring parameters;
    int show = 0;  // the show state's number
};
std::vector<ShellOpenEntry> ShellOpenHistory();

enum class SpecialFolder { Programs, Desktop };
// Windows-shaped directory without trailing backslash. POSIX creates it when missing (the
// emulated profile starts empty); Windows asks the shell without creating it.
std::wstring GetSpecialFolder(SpecialFolder folder);

// Writes (or replaces) the link file at linkPath pointing at target.
bool CreateShellLink(const std::wstring& linkPath, const std::wstring& target,
                     const std::wstring& workingDir, const std::wstring& description);

// COM for the calling thread: a no-op that succeeds on POSIX.
bool InitializeCom();
void UninitializeCom();

}  // namespace platform
