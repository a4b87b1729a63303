#pragma once
// A named mutex per user session: the first creator owns the name, a second Create of the
// same name reports that it already existed (ERROR_ALREADY_EXISTS on Windows). On POSIX
// an exclusive lock on a file named after the mutex under the system root, held for the
// life of the object (the kernel drops it when the process ends).
#include <cstdint>
#include <string>

namespace platform {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    enum class Result { Created, AlreadyExists, Failed };
    Result Create(const std::wstring& name);
    void Close();

private:
    std::intptr_t handle_ = -1;  // descriptor (POSIX) or HANDLE (Windows); -1: none
};

}  // namespace platform
