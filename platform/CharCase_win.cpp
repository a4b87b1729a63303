/*
 * Maps one character through the user default locale's upper-casing; any failure returns the
 * character unchanged.
 */
#include "platform/CharCase.h"

#include "platform/detail/Win32.h"

namespace platform {

wchar_t UpperCaseChar(wchar_t c) {
    wchar_t upper = c;
    if (::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, &c, 1, &upper, 1, nullptr,
                        nullptr, 0) != 1) {
        return c;
    }
    return upper;
}

}  // namespace platform
