#pragma once
// A stream that appends to a file, opened the way the C runtime's fopen(path, "ab")
// opens one on Windows: created when missing, shared for reading and writing, not
// inherited by started programs, and not deletable while it is open. A read-only file,
// what is not a plain file (directory, FIFO, device) or a file held without sharing is
// refused (nullptr). The caller closes
// the stream with fclose.
#include <cstdio>
#include <string>

namespace platform {

std::FILE* OpenAppendStream(const std::wstring& path);

}  // namespace platform
