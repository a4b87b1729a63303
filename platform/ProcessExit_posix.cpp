/*
 * Ends the process with std::_Exit, which runs no atexit handlers and no static destructors.
 */
#include <cstdlib>

#include "platform/detail/EndProcess.h"

namespace platform::detail {

void EndProcessNow(int code) { std::_Exit(code); }

}  // namespace platform::detail
