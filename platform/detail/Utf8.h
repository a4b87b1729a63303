#pragma once
// UTF-8 for the platform layer's own use (native paths, log lines of the POSIX layer).
// Bytes that are not valid UTF-8 become the characters U+DC80..U+DCFF and turn back into
// the same bytes, so any file name read from the disk maps back to the same file.
#include <string>
#include <string_view>

namespace platform::detail {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);

}  // namespace platform::detail
