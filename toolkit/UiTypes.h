#pragma once
// Small value types shared by the toolkit: rectangles, colours, window handles and the
// numbers of the messages the toolkit routes. Message numbers keep their Windows values
// so a native backend can pass its messages through unchanged.
#include <climits>
#include <cstdint>
#include <string>

namespace toolkit {

struct UiRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const UiRect&) const = default;
};

struct UiSize {
    int cx = 0, cy = 0;
    bool operator==(const UiSize&) const = default;
};

// 0xAARRGGBB. Zero means "not set" for the optional colours of a control.
using UiColor = uint32_t;

// Identifies a live window across threads; 0 is no window. Never reused in a process.
using WindowHandle = uint64_t;

// Position or size "chosen by the system" in Create.
constexpr int kUseDefault = INT_MIN;

// Messages (Windows numbering).
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgSize = 0x0005;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;  // to the thread, not a window: ends its loops
constexpr uint32_t kMsgNcHitTest = 0x0084;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgChar = 0x0102;
constexpr uint32_t kMsgSysCommand = 0x0112;
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgLButtonDown = 0x0201;
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgUser = 0x0400;
// The toolkit's own message that carries nothing the installer uses.
constexpr uint32_t kMsgToolkitPrivate = 1147;

// System command of the system menu, Alt+F4 and the task bar's close.
constexpr uintptr_t kSysCommandClose = 0xF060;

// Keys of kMsgKeyDown.
constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;

// Answers of kMsgNcHitTest, whose lParam is a point of the client area (a native backend
// turns its screen point into one).
constexpr intptr_t kHitNowhere = 0;
constexpr intptr_t kHitClient = 1;
constexpr intptr_t kHitCaption = 2;

// Mouse position in lParam of the mouse messages: x in the low, y in the high 16 bits.
constexpr intptr_t MakePointParam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}
constexpr int PointParamX(intptr_t p) { return static_cast<int16_t>(p & 0xFFFF); }
constexpr int PointParamY(intptr_t p) { return static_cast<int16_t>((p >> 16) & 0xFFFF); }

}  // namespace toolkit

// A posted window task: wParam the task (a toolkit::WindowTask*), lParam its name.
constexpr uint32_t WM_RUN_TASK = 1074;  // WM_USER + 50
