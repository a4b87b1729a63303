#include "platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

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
        handler = g_handler;
    }
    if (handler) {
        handler(code);
        return;
    }
    // Other threads may still run (the completion window ends the process from the job's
    // thread): like Windows, end at once instead of running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace platform
