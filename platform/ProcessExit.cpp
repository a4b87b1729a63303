/*
 * Routes every process exit through a handler that is set under a mutex. With no handler set, it
 * flushes the C streams and ends the process at once.
 */
#include "platform/ProcessExit.h"

#include <cstdio>
#include <mutex>

#include "platform/detail/EndProcess.h"

namespace platform {
namespace {

std::mutex g_lock;
ExitHandler g_handler;

}  // namespace

void SetExitHandler(ExitHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

void ExitProcess(int code) {
    ExitHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied under the lock and called outside it, so a handler may call
        // SetExitHandler itself without deadlocking on the non-recursive mutex.
        handler = g_handler;
    }
    if (handler) {
        handler(code);
        return;
    }
    std::fflush(nullptr);
    detail::EndProcessNow(code);
}

}  // namespace platform
