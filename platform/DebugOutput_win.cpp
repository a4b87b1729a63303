/*
 * Hands the text to an attached debugger through OutputDebugStringW.
 */
#include "platform/DebugOutput.h"

#include "platform/detail/Win32.h"

namespace platform {

void WriteDebugOutput(const std::wstring& text) { ::OutputDebugStringW(text.c_str()); }

}  // namespace platform
