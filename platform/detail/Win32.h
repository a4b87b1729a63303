#pragma once
// The one way into <windows.h>: lean, without the min and max macros, and without the A/W
// renaming macros whose plain names the portable code uses for its own functions (a member
// ReportEvent would become ReportEventW and no longer link). The Windows files of the
// platform layer include it, and so do the gateway headers of the libraries that include
// <windows.h> themselves (HttpLib.h, LibArchive.h), before those libraries get to it.
#ifndef _WIN32
#error "platform/detail/Win32.h belongs to the Windows build"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <windows.h>

// Windows code of ours calls the wide functions by their W names.
#undef ReportEvent
#undef GetModuleFileName
#undef PostMessage
#undef SendMessage
#undef FindWindow
#undef CreateFile
#undef DeleteFile
#undef MessageBox
