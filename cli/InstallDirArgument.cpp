/*
 * Judges a --dir value in two stages. CheckInstallDirText normalizes the separators, applies the
 * install options' path checks, refuses a drive-relative form and then checks each folder name
 * against the Windows naming rules. TryMakeInstallDir then creates each missing folder below the
 * drive and removes again what it made, so refusals that only the file system knows come out
 * before any installing. CheckInstallDirArgument runs the trial only when the text passed, and
 * each verdict carries the normalized text, a reason code and a message.
 */
#include "cli/InstallDirArgument.h"

#include <algorithm>
#include <vector>

#include "app/Startup.h"
#include "cli/SystemErrorText.h"
#include "platform/Files.h"
#include "support/TextUtil.h"
#include "ui/InstallPath.h"

namespace {

constexpr size_t kLongestName = 255;  // characters of one folder name on every Windows file system
constexpr size_t kShownName = 40;     // of a folder name quoted in a message

// Each '/' becomes '\' and a separator right after another is dropped, except at the second
// position: "C:/Apps//x" becomes "C:\Apps\x", while "//srv" keeps its leading pair.
std::wstring Normalized(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'/') c = L'\\';
        // A leading "\\" stays: it is a network path, which the drive check refuses.
        if (c == L'\\' && out.size() > 1 && out.back() == L'\\') continue;
        out.push_back(c);
    }
    return out;
}

// Names over 40 characters are cut to their first 40 plus "...", so a 255-character name does not
// swamp the message.
std::wstring Shown(const std::wstring& name) {
    if (name.size() <= kShownName) return L"'" + name + L"'";
    return L"'" + name.substr(0, kShownName) + L"...'";
}

// The caption stays empty: only the install options' own checks in CheckInstallDirText carry one.
InstallDirVerdict Refused(const std::wstring& dir, const char* reason, const std::wstring& why) {
    return InstallDirVerdict{false, dir, reason, L"", L"--dir refused: " + why};
}

bool IsReservedDeviceName(const std::wstring& name) {
    // The part before the first dot, blanks at its end ignored: "nul.txt" and "CON " are
    // devices on Windows too.
    std::wstring base = ToUpperW(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    // Besides the four three-letter names, only a four-character name starting COM or LPT can be a
    // device; its fourth character decides.
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
    const wchar_t digit = base[3];
    // Digits 1 to 9 and superscript one to three count, so "COM0" and "LPT10" pass.
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
}

// What Windows refuses in the folder names after "X:\".
InstallDirVerdict CheckNames(const std::wstring& dir) {
    // Only the text after "X:\" is scanned, so the drive's own colon is not refused.
    const std::wstring rest = dir.substr(3);
    for (wchar_t c : rest) {
        // Control characters are checked before the split, so one is reported whichever folder
        // name holds it.
        if (c < 0x20) return Refused(dir, "dir-bad-character", L"the path holds a control character");
        if (std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) {
            return Refused(dir, "dir-bad-character",
                           std::wstring(L"'") + c + L"' cannot be part of a Windows path (none of < > : \" | ? * may follow the drive)");
        }
    }
    // Names are checked left to right, and the first refused one decides the verdict.
    for (const std::wstring& name : SplitW(rest, L"\\")) {
        if (name.empty()) continue;  // only the trailing separator leaves one
        if (name == L"." || name == L"..") {
            return Refused(dir, "dir-relative-part", L"write the directory without '.' or '..' parts");
        }
        // Length counts wide characters of the name against the 255 limit.
        if (name.size() > kLongestName) {
            return Refused(dir, "dir-name-too-long",
                           FormatW(L"the folder name %ls is %u characters long; a folder name may have at most %u",
                                   Shown(name).c_str(), static_cast<unsigned>(name.size()),
                                   static_cast<unsigned>(kLongestName)));
        }
        // A folder such as "Apps." or "Apps " would be made as "Apps".
        if (name.back() == L'.' || name.back() == L' ') {
            return Refused(dir, "dir-bad-ending",
                           L"the folder name " + Shown(name) + L" ends in a " +
                               (name.back() == L'.' ? L"dot" : L"space") +
                               L"; Windows drops those, so the client would land in another folder");
        }
        if (IsReservedDeviceName(name)) {
            return Refused(dir, "dir-reserved-name",
                           Shown(name) + L" is a device name on Windows (CON, PRN, AUX, NUL, COM1 to COM9, "
                                         L"LPT1 to LPT9); choose another folder name");
        }
    }
    return InstallDirVerdict{true, dir, "", L"", L""};
}

// Error 5 is worded as a missing permission on the parent folder; any other code gets the system's
// text plus the folder that failed.
std::wstring CreationFailure(uint32_t error, const std::wstring& folder) {
    if (error == 5) return L"no permission to make a folder in " + ParentPathW(folder);
    return Utf8ToWide(SystemErrorText(error)) + L" (" + folder + L")";
}

}  // namespace

// Makes every missing folder of dir, then removes again what it made.
InstallDirVerdict TryMakeInstallDir(const std::wstring& dir) {
    // The folders this trial created, in the order made, parents first.
    std::vector<std::wstring> made;
    InstallDirVerdict verdict{true, dir, "", L"", L""};
    // A text too short to hold a folder after "X:\" passes unchanged and nothing is made.
    if (dir.size() < 3) return verdict;  // not a checked directory
    // Starts at the drive: for "C:\Apps\Tool" the loop probes "C:\Apps", then "C:\Apps\Tool".
    std::wstring path = dir.substr(0, 2);
    for (const std::wstring& name : SplitW(dir.substr(3), L"\\")) {
        if (name.empty()) continue;
        path += L"\\" + name;
        const uint32_t attributes = platform::GetAttributes(path);
        if (attributes != platform::kAttrInvalid) {
            // An existing folder is passed through untouched and is never removed afterwards.
            if ((attributes & platform::kAttrDirectory) != 0) continue;
            verdict = Refused(dir, "dir-is-file", path + L" is a file, not a folder");
            break;
        }
        if (!platform::MakeDirectory(path)) {
            const uint32_t error = platform::LastError();
            // Error 206 gets the same reason code as a name over 255 characters; every other
            // failure is dir-cannot-create.
            verdict = Refused(dir, error == 206 ? "dir-name-too-long" : "dir-cannot-create",
                              L"the folder cannot be made: " + CreationFailure(error, path));
            break;
        }
        made.push_back(path);
    }
    // Removal runs deepest first, so each folder is already empty of the ones below it, and it
    // also runs after a refusal; the removal results are not checked.
    std::for_each(made.rbegin(), made.rend(), [](const std::wstring& folder) { platform::RemoveEmptyDirectory(folder); });
    return verdict;
}

InstallDirVerdict CheckInstallDirText(const std::wstring& text) {
    const std::wstring dir = Normalized(text);
    const PathCheck check = CheckInstallPath(dir);
    // Computed for every check but read only for a failed one, where anything that is neither
    // Empty nor NoDrive counts as a drive root.
    const char* reason = check == PathCheck::Empty    ? "dir-empty"
                         : check == PathCheck::NoDrive ? "dir-no-drive"
                                                       : "dir-drive-root";
    // "C:" alone is the drive's root, as in the install options; "C:Apps" is relative to
    // the drive's current folder, which an installer cannot know.
    if (check == PathCheck::Ok || check == PathCheck::DriveRoot) {
        // For "C:Apps" the message proposes "C:\Apps"; a bare "C:" skips this and is refused below
        // as a drive root.
        if (dir.size() > 2 && dir[2] != L'\\') {
            return Refused(dir, "dir-not-full-path",
                           L"'" + dir + L"' is not a full path; write it as " + dir.substr(0, 2) + L"\\" + dir.substr(2));
        }
    }
    // These failures keep the install options' caption and message, so the command line reports
    // them in the dialog's words.
    if (check != PathCheck::Ok) return InstallDirVerdict{false, dir, reason, kStartupCaption, PathCheckMessage(check)};
    return CheckNames(dir);
}

InstallDirVerdict CheckInstallDirArgument(const std::wstring& text) {
    const InstallDirVerdict named = CheckInstallDirText(text);
    if (!named.ok) return named;
    // The trial gets the normalized directory, not the raw text.
    return TryMakeInstallDir(named.dir);
}
