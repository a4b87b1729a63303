/*
 * Grants a regular file execute permission wherever it has read permission, and calls chmod only
 * when the mode changes.
 */
#include "platform/FileMode.h"

#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"

namespace platform {

bool MarkExecutable(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const mode_t readBits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Shifting the read bits right by two lands them on the execute bits: 0644 gives 0444 >> 2 =
    // 0111, so the new mode is 0755.
    const mode_t mode = (st.st_mode & 07777) | (readBits >> 2);
    return mode == (st.st_mode & 07777) || ::chmod(native.c_str(), mode) == 0;
}

}  // namespace platform
