#pragma once
// The debug privilege: whether this process may open and end processes of other users.
// Windows: "SeDebugPrivilege" adjusted in the process token, judged by the last error.
// POSIX: true when the process runs as root or holds CAP_KILL.
namespace platform {

bool EnableDebugPrivilegeInToken();

}  // namespace platform
