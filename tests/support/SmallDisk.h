#pragma once
// A file system of a few hundred KiB mounted over a directory, as a nearly full drive: in
// a mount namespace of this process's own, so nothing outside sees it. For use inside a
// ChildProcess (the namespace cannot be left again); needs the right to mount (root).
#include <cstdint>
#include <string>

namespace testing_support {

bool MountSmallDisk(const std::string& nativeDir, uint64_t bytes);

}  // namespace testing_support
