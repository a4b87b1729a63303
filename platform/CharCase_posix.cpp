#include "platform/CharCase.h"

#include <locale.h>
#include <wctype.h>

#include <initializer_list>

namespace platform {
namespace {

locale_t Utf8Locale() {
    // Made once, never freed: the mapping is needed until the process ends.
    static const locale_t loc = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (l != static_cast<locale_t>(nullptr)) return l;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return loc;
}

}  // namespace

wchar_t UpperCaseChar(wchar_t c) {
    locale_t loc = Utf8Locale();
    if (loc == static_cast<locale_t>(nullptr)) return c;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc));
}

}  // namespace platform
