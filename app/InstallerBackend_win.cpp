/*
 * Windows builds show their windows through the native Win32 toolkit backend.
 */
#include "app/InstallerBackend.h"

#include "toolkit/win32/Win32Backend.h"

std::unique_ptr<toolkit::Backend> MakeInstallerBackend() { return toolkit::MakeWin32Backend(); }
