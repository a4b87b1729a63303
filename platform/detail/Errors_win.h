#pragma once
// The thread's system error handed to the layer's own last error (Files.h), for one-line
// failure paths of the Windows files.
#include <cstdint>

namespace platform::detail {

// Takes GetLastError into platform::SetLastError and returns false.
bool FailWithSystemError();
// Takes the given system error and returns false.
bool FailWith(uint32_t error);

}  // namespace platform::detail
