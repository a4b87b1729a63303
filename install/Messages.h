#pragma once
// Window messages between the installation engine and the progress window.
#include <cstdint>

// Sent synchronously before each archive item: wParam the percentage (0 to 99), lParam 0.
constexpr uint32_t WM_EXTRACT_PROGRESS = 0x0400 + 1009;  // WM_USER + 1009 = 2033
