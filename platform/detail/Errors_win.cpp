/*
 * Copies a Win32 error into the layer's own last-error slot and returns false.
 */
#include "platform/detail/Errors_win.h"

#include "platform/Files.h"
#include "platform/detail/Win32.h"

namespace platform::detail {

bool FailWithSystemError() { return FailWith(::GetLastError()); }

bool FailWith(uint32_t error) {
    platform::SetLastError(error);
    return false;
}

}  // namespace platform::detail
