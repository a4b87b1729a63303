#pragma once
// Replacing a file's whole content so that a reader, or a crash, sees either the old file
// or the new one, never a half-written one: the bytes go to a temporary file beside it,
// reach the disk, and are renamed over the old name.
#include <sys/types.h>

#include <string>

namespace platform::detail {

// 0 on success, else the errno of the step that failed (the temporary file is removed).
int ReplaceFileAtomically(const std::string& nativePath, const std::string& bytes, mode_t mode);

}  // namespace platform::detail
