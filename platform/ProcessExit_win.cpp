/*
 * Ends the process through the Win32 ExitProcess, passing the signed code cast to UINT as the exit
 * status.
 */
#include "platform/detail/EndProcess.h"

#include "platform/detail/Win32.h"

namespace platform::detail {

void EndProcessNow(int code) {
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform::detail
