#pragma once
// Ends the process at once with code, without static destructors: other threads may still
// run (the completion window ends the process from the job's thread), as Windows ends them.
namespace platform::detail {

[[noreturn]] void EndProcessNow(int code);

}  // namespace platform::detail
