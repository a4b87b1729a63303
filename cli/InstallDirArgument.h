#pragma once
// The --dir of orvane-setup, judged before anything else is asked: the install options'
// three checks (empty, no such drive, a drive's root), then what Windows itself refuses in
// a path, then whether the file system will make the folder there. Each refusal says why
// in plain words and has a stable reason code for scripts.
//
// Long paths are fine as a whole (the installer's own file calls take them); a single
// folder name of more than 255 characters is not, since no Windows file system stores one.
#include <string>

struct InstallDirVerdict {
    bool ok = false;
    std::wstring dir;      // the text with '/' read as '\' and doubled separators made one
    std::string reason;    // "dir-empty", "dir-bad-character", ... (empty when ok)
    std::wstring caption;  // "错误提示" for the install options' own checks, else empty
    std::wstring message;  // the install options' text, or the plain-words reason
};

// The checks that need no file system: the three checks and the Windows naming rules.
InstallDirVerdict CheckInstallDirText(const std::wstring& text);
// The trial for a directory that passed the checks above: the missing folders are made
// and removed again, so a name the file system refuses (too long for it, no permission, a
// file in the way) is reported now instead of half way through the installation.
InstallDirVerdict TryMakeInstallDir(const std::wstring& dir);
// Both in a row.
InstallDirVerdict CheckInstallDirArgument(const std::wstring& text);
