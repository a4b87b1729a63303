#pragma once
// Text for a debugger watching the process (OutputDebugStringW on Windows): progress and
// error notes that are too frequent or too early for the log. POSIX has no such channel
// and drops the text.
#include <string>

namespace platform {

void WriteDebugOutput(const std::wstring& text);

}  // namespace platform
