#pragma once
// The handler that follows a window's go-on button: the window's screen rectangle goes
// into the context, so the next window opens where this one stood.
#include "toolkit/Notification.h"
#include "toolkit/WindowImplBase.h"

// Acts on "click" only; always true.
bool SaveWindowRect(toolkit::WindowImplBase& window, const toolkit::Notification& n);
