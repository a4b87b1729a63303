#include "platform/AppendStream.h"

#include <fcntl.h>
#include <io.h>

#include "platform/Files.h"
#include "platform/detail/Errors_win.h"
#include "platform/detail/LongPath_win.h"
#include "platform/detail/Win32.h"

namespace platform {

std::FILE* OpenAppendStream(const std::wstring& path) {
    if (path.empty()) {
        detail::FailWith(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    // Read-only is tested here too: Wine run by root would write the file all the same.
    const std::wstring systemPath = detail::ExtendedPath(path);
    const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        detail::FailWith(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // No delete sharing: the file cannot be removed while the stream is open. The handle
    // is not inheritable, so started programs do not hold the file.
    const HANDLE h = ::CreateFileW(systemPath.c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        detail::FailWithSystemError();
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        detail::FailWith(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(fd, "ab");
    if (stream == nullptr) {
        ::_close(fd);  // closes the handle too
        detail::FailWith(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(0);
    return stream;
}

}  // namespace platform
