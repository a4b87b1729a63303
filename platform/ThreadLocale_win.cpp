#include "platform/ThreadLocale.h"

namespace platform {

// Names stay UTF-16 on Windows: the archive reader hands them over without the C locale.
ScopedUtf8ThreadLocale::ScopedUtf8ThreadLocale() = default;
ScopedUtf8ThreadLocale::~ScopedUtf8ThreadLocale() = default;

}  // namespace platform
