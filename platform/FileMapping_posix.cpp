/*
 * Maps a regular file read-only with mmap, one view at a time. Open takes a descriptor and records
 * the size. MapView releases the previous view before mapping the next one. ReadAt serves callers
 * whose view failed, and Close releases the view and then the descriptor.
 */
#include "platform/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"

namespace platform {

FileMapping::~FileMapping() { Close(); }

bool FileMapping::Open(const std::wstring& path) {
    Close();
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        SetLastError(3);
        return false;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared below once the file is known
    // to be regular.
    handle_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (handle_ < 0 || ::fstat(handle_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Only a failed open with ENOENT reports 2 (not found); a failed fstat or a file that is
        // not regular reports 5.
        SetLastError(handle_ < 0 && errno == ENOENT ? 2 : 5);
        Close();
        return false;
    }
    ::fcntl(handle_, F_SETFL, ::fcntl(handle_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

const unsigned char* FileMapping::MapView(uint64_t offset, size_t length) {
    Unmap();
    // Example of the range check: with size 100000 and offset 65536, length 34464 ends exactly at
    // 100000 and is mapped, while length 34465 is refused.
    if (handle_ < 0 || length == 0 || offset % kViewAlignment != 0 || offset + length > size_) {
        return nullptr;
    }
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, handle_,
                        static_cast<off_t>(offset));
    if (view == MAP_FAILED) return nullptr;
    view_ = view;
    viewLength_ = length;
    return static_cast<const unsigned char*>(view);
}

bool FileMapping::ReadAt(uint64_t offset, void* data, size_t size, size_t* got) {
    *got = 0;
    if (handle_ < 0) return false;
    ssize_t n;
    do {
        n = ::pread(handle_, data, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    *got = static_cast<size_t>(n);
    return true;
}

void FileMapping::Unmap() {
    if (view_ != nullptr) ::munmap(view_, viewLength_);
    view_ = nullptr;
    viewLength_ = 0;
}

void FileMapping::Close() {
    Unmap();
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    size_ = 0;
}

}  // namespace platform
