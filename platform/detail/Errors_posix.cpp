#include "platform/detail/Errors_posix.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Files.h"

namespace platform::detail {
namespace {

bool ParentExists(const std::string& path) {
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    if (slash == std::string::npos) return true;  // relative to the current directory
    parent.resize(slash == 0 ? 1 : slash);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

uint32_t WindowsError(int err, const std::string& path) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return (path.empty() || ParentExists(path)) ? 2 : 3;
        case ENOTDIR: return 3;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return 5;
        case EMFILE:
        case ENFILE: return 4;        // too many open files
        case ENOMEM: return 8;        // not enough memory
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK: return 32;  // sharing violation
        case EEXIST: return 80;
        case EINVAL: return 87;       // invalid parameter
        case ENOSPC:
        case EDQUOT: return 112;      // disk full
        case ENOTEMPTY: return 145;
        case ENAMETOOLONG: return 206;
        case ELOOP: return 1921;      // cannot resolve the name
        default: return 31;           // a device attached to the system is not functioning
    }
}

bool FailWithErrno(int err, const std::string& path) {
    SetLastError(WindowsError(err, path));
    return false;
}

}  // namespace platform::detail
