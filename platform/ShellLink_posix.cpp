
/*
 * Stands in for a Windows shell link by writing a desktop entry text file at the link's native
 * path. EntryText builds the entry from the link's name, the target's native path and the optional
 * working directory and description, escaping each value. CreateShellLink checks its inputs and
 * hands the text to an atomic replace with mode 0755.
 */
#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/Shell.h"
#include "platform/detail/AtomicFile_posix.h"
#include "platform/detail/Errors_posix.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

// Escapes of a desktop entry's string values.
std::string ValueText(const std::string& text) {
    // Example: a\b becomes a\\b, and a newline becomes the two characters \n.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// The program of an Exec line: quoted when it holds a reserved character, '%' doubled.
std::string ExecProgram(const std::string& program) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = program.find_first_of(reserved) != std::string::npos;
    // Example: /opt/My App/run becomes "/opt/My App/run". A backslash is escaped twice, once
    // inside the quotes and once by ValueText, so a\b c becomes "a\\\\b c".
    std::string out = quote ? "\"" : "";
    for (char c : program) {
        if (c == '%') {
            out += "%%";
        } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    if (quote) out += '"';
    return ValueText(out);
}

// The link's name as the desktop shows it: its file name without ".lnk".
std::wstring LinkName(const std::wstring& linkPath) {
    const auto slash = linkPath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? linkPath : linkPath.substr(slash + 1);
    // Example: Menu\App.LNK gives App. The suffix matches in any letter case, and only when
    // something precedes it, so .lnk alone stays as it is.
    if (name.size() > 4) {
        std::wstring ext = name.substr(name.size() - 4);
        for (wchar_t& c : ext) {
            if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
        }
        if (ext == L".lnk") name.resize(name.size() - 4);
    }
    return name;
}

std::string EntryText(const std::wstring& linkPath, const std::wstring& target,
                      const std::wstring& workingDir, const std::wstring& description) {
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + ValueText(detail::ToUtf8(LinkName(linkPath))) + "\n";
    text += "Exec=" + ExecProgram(ToNativePath(target)) + "\n";
    if (!workingDir.empty()) text += "Path=" + ValueText(ToNativePath(workingDir)) + "\n";
    if (!description.empty()) text += "Comment=" + ValueText(detail::ToUtf8(description)) + "\n";
    return text;
}

}  // namespace

bool CreateShellLink(const std::wstring& linkPath, const std::wstring& target,
                     const std::wstring& workingDir, const std::wstring& description) {
    const std::string native = ToNativePath(linkPath);
    // An empty path, a path ending in a slash, or an empty target fails before anything is
    // written.
    if (native.empty() || native.back() == '/' || target.empty()) {
        SetLastError(87);
        return false;
    }
    // Written beside the link and renamed over it: a reader sees the old or the new link.
    const int err = detail::ReplaceFileAtomically(
        native, EntryText(linkPath, target, workingDir, description), 0755);
    if (err != 0) return detail::FailWithErrno(err, native);
    SetLastError(0);
    return true;
}

}  // namespace platform
