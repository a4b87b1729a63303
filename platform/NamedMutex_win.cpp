/*
 * Claims a Win32 named mutex by name. Create drops any held handle, calls CreateMutexW without
 * taking initial ownership, and keeps the handle only when the name was new, so only the first
 * creator holds the name open.
 */
#include "platform/NamedMutex.h"

#include "platform/Files.h"
#include "platform/detail/Win32.h"

namespace platform {

NamedMutex::~NamedMutex() { Close(); }

NamedMutex::Result NamedMutex::Create(const std::wstring& name) {
    Close();
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return Result::Failed;
    }
    const HANDLE h = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    // Records the system's code right away so a caller sees ERROR_ALREADY_EXISTS or the failure
    // reason.
    SetLastError(error);
    if (h == nullptr) return Result::Failed;
    if (error == ERROR_ALREADY_EXISTS) {
        // The first creator owns the name; a second one does not hold it.
        ::CloseHandle(h);
        return Result::AlreadyExists;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    SetLastError(0);
    return Result::Created;
}

void NamedMutex::Close() {
    // -1 marks no handle; a failed CreateMutexW returns nullptr and is never stored.
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

}  // namespace platform
