/*
 * Expands %NAME% references the way Windows does. Each name is first matched against a fixed table
 * of the emulated machine's variables, some derived from the user profile and temp directory, and
 * then against the process environment. The table is matched case-insensitively by upper-casing
 * ASCII letters, and pairs that resolve to nothing are copied back unchanged.
 */
#include "platform/detail/Environment_posix.h"

#include <cstdlib>

#include "platform/Paths.h"
#include "platform/detail/Utf8.h"

namespace platform::detail {
namespace {

std::wstring Upper(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The variables a Windows machine sets for the user, with the emulated machine's paths.
bool MachineVariable(const std::wstring& upperName, std::wstring* value) {
    if (upperName == L"SYSTEMDRIVE" || upperName == L"HOMEDRIVE") {
        *value = L"C:";
    } else if (upperName == L"SYSTEMROOT" || upperName == L"WINDIR") {
        *value = L"C:\\Windows";
    } else if (upperName == L"PROGRAMFILES") {
        *value = L"C:\\Program Files";
    } else if (upperName == L"PROGRAMFILES(X86)") {
        *value = L"C:\\Program Files (x86)";
    } else if (upperName == L"PROGRAMDATA" || upperName == L"ALLUSERSPROFILE") {
        *value = L"C:\\ProgramData";
    } else if (upperName == L"PUBLIC") {
        *value = L"C:\\Users\\Public";
    } else {
        const std::wstring profile = GetUserProfileDirectory();
        if (upperName == L"USERPROFILE") {
            *value = profile;
        } else if (upperName == L"HOMEPATH") {
            *value = profile.size() > 2 ? profile.substr(2) : L"\\";
        } else if (upperName == L"USERNAME") {
            *value = profile.substr(profile.find_last_of(L'\\') + 1);
        } else if (upperName == L"APPDATA") {
            *value = profile + L"\\AppData\\Roaming";
        } else if (upperName == L"LOCALAPPDATA") {
            *value = profile + L"\\AppData\\Local";
        } else if (upperName == L"TEMP" || upperName == L"TMP") {
            *value = WithoutTrailingSeparator(GetTempDirectory());
        } else {
            return false;
        }
    }
    return true;
}

bool LookUp(const std::wstring& name, std::wstring* value) {
    // The table wins over a process variable of the same name; only the environment lookup uses
    // the name in its own case.
    if (MachineVariable(Upper(name), value)) return true;
    const char* own = std::getenv(ToUtf8(name).c_str());
    if (own == nullptr) return false;
    *value = FromUtf8(own);
    return true;
}

}  // namespace

std::wstring ExpandEnvironmentText(const std::wstring& text) {
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find(L'%', pos);
        if (open == std::wstring::npos) break;
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        out.append(text, pos, open - pos);
        std::wstring value;
        // An empty pair "%%" is never looked up.
        if (close > open + 1 && LookUp(text.substr(open + 1, close - open - 1), &value)) {
            out += value;
            pos = close + 1;
        } else {
            // Not a reference: the first '%' stays, the second may open one.
            out.append(text, open, close - open);
            // For "5% and %TEMP%", the first pair encloses " and ", which is unknown, so "% and "
            // is copied and the scan resumes at the '%' before TEMP.
            pos = close;
        }
    }
    // Text after the last reference, or after a '%' with no partner, is copied as it is.
    out.append(text, pos, std::wstring::npos);
    return out;
}

}  // namespace platform::detail
