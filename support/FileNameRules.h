#pragma once
// The names Windows cannot give a file or directory. The POSIX layer would store most of
// them as they are, so the installer checks them itself and refuses on every system what
// Windows refuses (or, worse, reads as a device or an alternate data stream).
#include <string_view>

enum class NameFault {
    None,
    Empty,               // nothing between two separators
    ReservedCharacter,   // one of < > : " | ? * (a colon names a drive or a data stream)
    ControlCharacter,    // U+0001 to U+001F
    DeviceName,          // CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension
    TrailingDotOrSpace,  // Windows drops them, so the name would not be the one asked for
};

// One path component (no separators). "." and ".." are path syntax, not names: they
// give None here and are the caller's business.
NameFault CheckWindowsName(std::wstring_view component);

// The fault in plain words ("a reserved device name", ...); empty for None.
const char* NameFaultText(NameFault fault);
