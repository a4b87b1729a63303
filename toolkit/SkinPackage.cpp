/*
 * Reads skin files either from an in-memory zip or from a folder. The Open methods only store
 * bytes or a path and set the kind; no archive is parsed at that point. ReadFile and ListFiles
 * each open a fresh libarchive reader over zip_ and walk the entries in order, so every lookup is
 * a linear scan of the archive. Folder reads join the folder and the name with a backslash and go
 * through the platform's file calls.
 */
#include "toolkit/SkinPackage.h"

#include "platform/detail/LibArchive.h"

#include <memory>
#include <pugixml.hpp>

#include "platform/Files.h"
#include "platform/Resources.h"

namespace toolkit {
namespace {

// Lets unique_ptr free the reader on every return path.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The reader reads zip's memory directly, so the string must outlive it; callers pass the member
// zip_. On an open failure, the ArchivePtr frees the reader as nullptr is returned.
ArchivePtr OpenZipReader(const std::string& zip) {
    ArchivePtr a(archive_read_new());
    if (!a) return nullptr;
    archive_read_support_format_zip(a.get());
    if (archive_read_open_memory(a.get(), zip.data(), zip.size()) != ARCHIVE_OK) return nullptr;
    return a;
}

// Only A to Z are folded, so bytes of multi-byte UTF-8 letters must match exactly. "Skin.XML"
// matches "skin.xml", but accented letters that differ in case do not.
bool SameNameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Prefers the UTF-8 path name and falls back to the raw one. When there is neither, the empty
// result matches no wanted name, since ReadFile rejects empty names.
std::string EntryName(archive_entry* e) {
    const char* utf8 = archive_entry_pathname_utf8(e);
    if (utf8 == nullptr) utf8 = archive_entry_pathname(e);
    return utf8 == nullptr ? std::string() : std::string(utf8);
}

// Reserves the size when the entry records it, then appends 16 KiB chunks until a read returns 0.
// A negative read returns false and leaves *bytes untouched.
bool ReadEntryData(archive* a, archive_entry* e, std::string* bytes) {
    std::string data;
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0)
        data.reserve(static_cast<size_t>(archive_entry_size(e)));
    char buffer[16384];
    for (;;) {
        la_ssize_t n = archive_read_data(a, buffer, sizeof(buffer));
        if (n < 0) return false;
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    *bytes = std::move(data);
    return true;
}

// Through the platform's wide file calls, so a folder of any name opens on any code page.
bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    // Opened for reading while others may also read. A failed read partway through returns false
    // and leaves *bytes unchanged.
    platform::File file = platform::File::Open(path, platform::FileAccess::Read,
                                               platform::FileShare::Read,
                                               platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) return false;
    std::string data;
    char buffer[16384];
    for (;;) {
        size_t got = 0;
        if (!file.Read(buffer, sizeof(buffer), &got)) return false;
        if (got == 0) break;
        data.append(buffer, got);
    }
    *bytes = std::move(data);
    return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool SkinPackage::OpenZipBytes(std::string bytes) {
    // An empty input leaves zip_ and kind_ as they were.
    if (bytes.empty()) return false;
    zip_ = std::move(bytes);
    kind_ = Kind::Zip;
    return true;
}

bool SkinPackage::OpenZipResource(int number) {
    platform::ResourceHandle res = platform::FindModuleResource(L"ZIPRES", number);
    if (res == nullptr) return false;
    uint32_t size = platform::SizeofModuleResource(res);
    const void* loaded = platform::LoadModuleResource(res);
    const void* bytes = loaded != nullptr ? platform::LockModuleResource(loaded) : nullptr;
    // The size is checked after locking, so a resource that exists but is empty is rejected.
    if (bytes == nullptr || size == 0) return false;
    return OpenZipBytes(std::string(static_cast<const char*>(bytes), size));
}

bool SkinPackage::OpenZipFile(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    return OpenZipBytes(std::move(bytes));
}

bool SkinPackage::OpenFolder(const std::wstring& path) {
    // The folder's existence is not checked here; a missing folder shows up as failed ReadFile
    // calls.
    folder_ = path;
    kind_ = Kind::Folder;
    return true;
}

bool SkinPackage::ReadFile(const std::wstring& name, std::string* bytes) const {
    if (name.empty()) return false;
    if (kind_ == Kind::Folder) {
        // With no folder, the name is used as the whole path. Otherwise "C:\\skin" and "main.xml"
        // become "C:\\skin\\main.xml", and a trailing separator is not doubled.
        if (folder_.empty()) return ReadWholeFile(name, bytes);
        const bool joined = IsSeparator(folder_.back());
        return ReadWholeFile(folder_ + (joined ? L"" : L"\\") + name, bytes);
    }
    if (kind_ != Kind::Zip) return false;
    ArchivePtr a = OpenZipReader(zip_);
    if (!a) return false;
    // The wide name becomes UTF-8 to be compared with entry names; the first matching entry in
    // archive order wins.
    const std::string wanted = pugi::as_utf8(name);
    archive_entry* e = nullptr;
    while (archive_read_next_header(a.get(), &e) == ARCHIVE_OK) {
        if (SameNameIgnoringAsciiCase(EntryName(e), wanted)) return ReadEntryData(a.get(), e, bytes);
    }
    return false;
}

std::vector<std::wstring> SkinPackage::ListFiles() const {
    std::vector<std::wstring> names;
    if (kind_ != Kind::Zip) return names;
    ArchivePtr a = OpenZipReader(zip_);
    if (!a) return names;
    archive_entry* e = nullptr;
    while (archive_read_next_header(a.get(), &e) == ARCHIVE_OK) {
        names.push_back(pugi::as_wide(EntryName(e)));
        // Skips the entry's data so the next header can be read.
        archive_read_data_skip(a.get());
    }
    return names;
}

}  // namespace toolkit
