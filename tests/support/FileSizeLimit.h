#pragma once
// A limit on the size of files this process writes: writes past it fail (no signal), as
// on a full disk. For use inside a ChildProcess, since it cannot be lifted again.
#include <cstdint>

namespace testing_support {

bool LimitFileSize(uint64_t bytes);

}  // namespace testing_support
