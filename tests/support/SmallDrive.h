#pragma once
// A drive of a given size for tests of a full disk: a size-limited memory file system
// mounted on a directory, in a mount namespace of the calling thread's own (threads and
// children it starts afterwards see it too; the rest of the machine never does).
#include <cstdint>
#include <string>

namespace testing_support {

// false with the reason when no mount namespace or mount can be had (not root).
bool MountSmallDrive(const std::string& directory, uint64_t bytes, std::string* why);

}  // namespace testing_support
