#pragma once
// Ending the process from deep inside the program (the completion window's close button,
// an unreadable window description). Tests install a handler that records the code; with
// a handler set, ExitProcess returns after calling it and the caller leaves its loop
// quietly, so an in-process run can be observed.
#include <functional>

namespace platform {

using ExitHandler = std::function<void(int code)>;
void SetExitHandler(ExitHandler handler);  // empty: the real exit
void ExitProcess(int code);                // no handler: std::exit(code), never returns

}  // namespace platform
