#pragma once
// Ending the process from deep inside the program (the completion window's close button,
// an unreadable window description). Tests install a handler that records the code; with
// a handler set, ExitProcess returns after calling it and the caller leaves its loop
// quietly, so an in-process run can be observed.
#include <functional>

namespace platform {

using ExitHandler = std::function<void(int code)>;
void SetExitHandler(ExitHandler handler);  // empty: the real exit
// No handler: the C streams are flushed and the process ends at once with code, without
// static destructors (other threads may still be running, as Windows ends them first).
void ExitProcess(int code);

}  // namespace platform
