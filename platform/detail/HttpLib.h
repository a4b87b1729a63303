#pragma once
// cpp-httplib, which includes <windows.h> on Windows: through the platform layer's gate, so
// that its renaming macros never reach the names of the including file.
#ifdef _WIN32
#include "platform/detail/Win32.h"
#endif
#include <httplib.h>
