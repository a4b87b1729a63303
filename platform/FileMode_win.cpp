#include "platform/FileMode.h"

#include "platform/Files.h"

namespace platform {

// Windows runs a program by its extension: there is nothing to add, only the file to find.
bool MarkExecutable(const std::wstring& path) {
    const uint32_t attributes = GetAttributes(path);
    return attributes != kAttrInvalid && (attributes & kAttrDirectory) == 0;
}

}  // namespace platform
