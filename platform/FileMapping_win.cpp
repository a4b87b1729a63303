/*
 * Maps a file read-only through a mapping object created for each view, keeping one view at a
 * time. Open opens the file with read sharing and records its size. MapView unmaps the previous
 * view first. ReadAt reads at an explicit offset for callers whose view failed, and Close releases
 * the view and then the handle.
 */
#include "platform/FileMapping.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/detail/Errors_win.h"
#include "platform/detail/LongPath_win.h"
#include "platform/detail/Win32.h"

namespace platform {
namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

FileMapping::~FileMapping() { Close(); }

bool FileMapping::Open(const std::wstring& path) {
    Close();
    if (path.empty()) return detail::FailWith(ERROR_PATH_NOT_FOUND);
    const HANDLE h = ::CreateFileW(detail::ExtendedPath(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return detail::FailWithSystemError();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size)) {
        detail::FailWithSystemError();
        ::CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    size_ = static_cast<uint64_t>(size.QuadPart);
    SetLastError(0);
    return true;
}

const unsigned char* FileMapping::MapView(uint64_t offset, size_t length) {
    Unmap();
    // offset + length must stay within the size recorded at Open; a view past the end of the file
    // is refused, not mapped.
    if (!(handle_ != -1) || length == 0 || offset % kViewAlignment != 0 || offset + length > size_) {
        return nullptr;
    }
    // A mapping object per view: it lives as long as the view needs it and no longer.
    const HANDLE mapping = ::CreateFileMappingW(AsHandle(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    // The 64-bit offset is split into 32-bit halves: offset 0x100010000 gives high 1 and low
    // 0x10000.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                 static_cast<DWORD>(offset & 0xFFFFFFFFu), length);
    ::CloseHandle(mapping);  // the view keeps the mapping alive
    if (view == nullptr) return nullptr;
    view_ = view;
    viewLength_ = length;
    return static_cast<const unsigned char*>(view);
}

bool FileMapping::ReadAt(uint64_t offset, void* data, size_t size, size_t* got) {
    *got = 0;
    if (!(handle_ != -1)) return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    // ReadFile takes a DWORD length, so one request is capped at 1 GiB; *got may then be less than
    // size, and callers read again.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!::ReadFile(AsHandle(handle_), data, chunk, &n, &at)) {
        // Reading at or past the end reports ERROR_HANDLE_EOF, which is returned as success with
        // *got 0, the end marker callers expect.
        if (::GetLastError() == ERROR_HANDLE_EOF) return true;
        return detail::FailWithSystemError();
    }
    *got = n;
    return true;
}

void FileMapping::Unmap() {
    if (view_ != nullptr) ::UnmapViewOfFile(view_);
    view_ = nullptr;
    viewLength_ = 0;
}

void FileMapping::Close() {
    Unmap();
    if ((handle_ != -1)) ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
    size_ = 0;
}

}  // namespace platform
