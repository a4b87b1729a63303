/*
 * Moves whole files to and from a string through File. Reading appends 16 KiB reads until one
 * returns zero bytes. Writing creates or truncates the file and issues one Write.
 */
#include "platform/FileContents.h"

#include "platform/Files.h"

namespace platform {

bool ReadFileContents(const std::wstring& path, std::string* bytes) {
    bytes->clear();
    File file = File::Open(path, FileAccess::Read, FileShare::ReadWrite, FileCreate::OpenExisting);
    if (!file.IsOpen()) return false;
    char buffer[16384];
    for (;;) {
        size_t got = 0;
        if (!file.Read(buffer, sizeof buffer, &got)) return false;
        if (got == 0) return true;
        bytes->append(buffer, got);
    }
}

bool WriteFileContents(const std::wstring& path, const std::string& bytes) {
    File file = File::Open(path, FileAccess::Write, FileShare::Read, FileCreate::CreateAlways);
    if (!file.IsOpen()) return false;
    // An empty string skips Write, but Close still runs, and a failed close fails the call.
    const bool written = bytes.empty() || file.Write(bytes.data(), bytes.size());
    return file.Close() && written;
}

}  // namespace platform
