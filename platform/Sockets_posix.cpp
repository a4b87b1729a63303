/*
 * Ignores SIGPIPE once per process, so broken-connection writes return an error.
 */
#include "platform/Sockets.h"

#include <csignal>
#include <mutex>

namespace platform {

void PrepareSockets() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace platform
