#pragma once
// The system headers of the Windows backend (never included by a portable file): the
// platform layer's one windows header, then COM streams and GDI+.
#include "platform/detail/Win32.h"

#include <objidl.h>
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>
