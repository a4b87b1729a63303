#pragma once
// The system's upper-case mapping of one character, independent of the process locale.
// Windows: the user default locale's mapping (LCMapStringEx with LCMAP_UPPERCASE).
// POSIX: the Unicode simple mapping of the C.UTF-8 locale, read through a locale object
// of its own; a character without mapping, or a system without that locale, is unchanged.
// The two differ only where the user's locale has its own rules (Turkish dotted i).
namespace platform {

wchar_t UpperCaseChar(wchar_t c);

}  // namespace platform
