#pragma once
// The one place where the platform layer's Windows files take in the system headers: lean,
// without the min/max macros, and without the A/W renaming macros whose names the portable
// code uses for its own functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef ReportEvent
#undef GetModuleFileName
#undef PostMessage
#undef SendMessage
#undef FindWindow
#undef CreateFile
#undef DeleteFile
#undef MessageBox
