#pragma once
// libarchive, which includes <windows.h> on Windows: through the platform layer's gate, so
// that its renaming macros never reach the names of the including file. Its static
// library is linked without the DLL import markers.
#ifdef _WIN32
#include "platform/detail/Win32.h"
#ifndef LIBARCHIVE_STATIC
#define LIBARCHIVE_STATIC
#endif
#endif
#include <archive.h>
#include <archive_entry.h>
