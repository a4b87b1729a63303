#pragma once
// The checks an install directory must pass before anything is written into it: the one
// the user confirms in the install options and the one an earlier installation registered.
#include <string>

// NoSpace comes only from CheckInstallSpace (ui/InstallPath.h): a registered installation
// on a full drive is still there.
enum class PathCheck { Ok, Empty, NoDrive, DriveRoot, NoSpace };
PathCheck CheckInstallPath(const std::wstring& text);
// The message of a failed check (caption "错误提示"); empty text for Ok.
const wchar_t* PathCheckMessage(PathCheck check);
