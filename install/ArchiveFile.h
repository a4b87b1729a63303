#pragma once
// A package opened with the decoder library, shared by the extraction and its space check.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/detail/LibArchive.h"

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The system's own form of a path picks the call: wide text on Windows, bytes on POSIX.
inline int OpenArchiveFile(archive* a, const char* path, size_t block) {
    return archive_read_open_filename(a, path, block);
}
inline int OpenArchiveFile(archive* a, const wchar_t* path, size_t block) {
    return archive_read_open_filename_w(a, path, block);
}
inline int OpenArchiveFile(archive* a, const std::filesystem::path& path, size_t block) {
    return OpenArchiveFile(a, path.c_str(), block);
}
