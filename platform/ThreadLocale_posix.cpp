/*
 * Switches the calling thread to a UTF-8 character-type locale, trying C.UTF-8 and then
 * en_US.UTF-8, and the destructor restores the thread's earlier locale.
 */
#include "platform/ThreadLocale.h"

#include <locale.h>

namespace platform {

ScopedUtf8ThreadLocale::ScopedUtf8ThreadLocale() {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) {
        utf8 = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    }
    if (utf8 == static_cast<locale_t>(0)) return;  // names outside ASCII then fail to convert
    locale_ = utf8;
    // uselocale returns the thread's locale from before the switch, which the destructor
    // reinstates before freeing ours.
    previous_ = ::uselocale(utf8);
}

ScopedUtf8ThreadLocale::~ScopedUtf8ThreadLocale() {
    // No locale was made, so none was switched in.
    if (locale_ == nullptr) return;
    ::uselocale(static_cast<locale_t>(previous_));
    ::freelocale(static_cast<locale_t>(locale_));
}

}  // namespace platform
