#include "platform/ProcessExit.h"

#include <cstdio>
#include <mutex>

#include "platform/detail/Win32.h"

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
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
