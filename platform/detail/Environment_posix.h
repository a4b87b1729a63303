#pragma once
// Environment references in an expandable registry value ("%ProgramFiles%\ZeruvoRedur\"),
// as ExpandEnvironmentStringsW expands them on Windows. The emulated machine's own
// variables come first (SystemDrive, SystemRoot, windir, ProgramFiles, ProgramFiles(x86),
// ProgramData, ALLUSERSPROFILE, PUBLIC, USERPROFILE, HOMEDRIVE, HOMEPATH, USERNAME,
// APPDATA, LOCALAPPDATA, TEMP, TMP), then the process's environment.
#include <string>

namespace platform::detail {

// Each %NAME% naming a variable (any letter case) becomes its value; an unknown name and a
// lone '%' stay as they are.
std::wstring ExpandEnvironmentText(const std::wstring& text);

}  // namespace platform::detail
