#include "install/Extract7z.h"

#include "install/ArchiveFile.h"

#include "platform/detail/LibArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "install/SevenZipStartHeader.h"
#include "platform/CharCase.h"
#include "platform/CodePage.h"
#include "platform/FileMode.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ThreadLocale.h"
#include "support/FileNameRules.h"

namespace {

// Result codes in the error space of the 7z decoder the front was made for.
constexpr int kOk = 0;
constexpr int kErrorData = 1;
constexpr int kErrorMemory = 2;
constexpr int kErrorCrc = 3;
constexpr int kErrorUnsupported = 4;
constexpr int kErrorFile = 11;
constexpr int kErrorArchive = 16;
constexpr int kErrorNoArchive = 17;
// The front's own refusals: an item that would land outside the output directory, one
// whose name Windows cannot hold, one that would overwrite the package being read.
constexpr int kErrorUnsafeName = -100;
constexpr int kErrorInvalidName = -101;
constexpr int kErrorPackageName = -102;

constexpr size_t kReadBlock = 1u << 20;

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void OutError(const char* text) { Out(std::string("\nERROR: ") + text + "\n"); }

// Item names go to the console in its code page (936 on the targeted machines);
// characters it cannot carry become '_'.
std::string ConsoleText(const std::wstring& name) {
    std::string whole = platform::WideToCodePage(name, platform::kCodePageChs);
    if (!whole.empty() || name.empty()) return whole;
    std::string out;
    for (wchar_t c : name) {
        const std::string one = platform::WideToCodePage(std::wstring(1, c), platform::kCodePageChs);
        out += one.empty() ? std::string("_") : one;
    }
    return out;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// A name is refused when it is rooted, starts with a drive ("c:") or has a ".." part.
bool IsUnsafeName(const std::wstring& name) {
    if (!name.empty() && IsSeparator(name[0])) return true;
    if (name.size() >= 2 && name[1] == L':') return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.compare(start, end - start, L"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Every part of the name must be one Windows can hold: elsewhere a colon would write a
// data stream and "con" the console instead of a file. Empty parts ("a//b") are left to
// the path syntax, which takes them as one separator.
bool IsInvalidName(const std::wstring& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::wstring_view part = std::wstring_view(name).substr(start, end - start);
        if (!part.empty() && CheckWindowsName(part) != NameFault::None) return true;
        start = end + 1;
    }
    return false;
}

// The comparable form of a path: backslashes, no doubled ones, no "." parts, capitals
// (Windows names match in any case).
std::wstring PathKey(const std::wstring& path) {
    std::wstring key;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring part = path.substr(start, end - start);
        if (!part.empty() && part != L".") {
            if (!key.empty() || start > 0) key += L'\\';
            for (wchar_t c : part) key += platform::UpperCaseChar(c);
        }
        start = end + 1;
    }
    return key;
}

int DecoderResult(archive* a, bool readingHeaders) {
    const int err = archive_errno(a);
    const char* text = archive_error_string(a);
    const std::string message = text ? text : "";
    if (err == ENOMEM) return kErrorMemory;
    if (message.find("CRC") != std::string::npos) return kErrorCrc;
    if (message.find("nsupported") != std::string::npos ||
        message.find("codec") != std::string::npos) {
        return kErrorUnsupported;
    }
    if (message.find("Unrecognized archive format") != std::string::npos) return kErrorNoArchive;
    return readingHeaders ? kErrorArchive : kErrorData;
}

ArchivePtr OpenReader(const std::filesystem::path& path, int* result) {
    ArchivePtr a(archive_read_new());
    if (!a) {
        *result = kErrorMemory;
        return nullptr;
    }
    archive_read_support_format_7zip(a.get());
    if (OpenArchiveFile(a.get(), path, kReadBlock) != ARCHIVE_OK) {
        *result = DecoderResult(a.get(), true);
        return nullptr;
    }
    *result = kOk;
    return a;
}

// The number of items, known before the first one is written. Listing a 7z archive reads
// only its header database; skipped items are not decoded.
int CountItems(const std::filesystem::path& path, size_t* count) {
    int result = kOk;
    ArchivePtr a = OpenReader(path, &result);
    if (!a) return result;
    archive_entry* entry = nullptr;
    size_t n = 0;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return DecoderResult(a.get(), true);
        ++n;
    }
    *count = n;
    return kOk;
}

class Extractor {
public:
    Extractor(const std::wstring& outPrefix, const std::wstring& archive, const ExtractProgress& progress,
              const ExtractItemProgress& items)
        : outPrefix_(outPrefix), archiveKey_(PathKey(archive)), progress_(progress), items_(items) {}

    int Run(archive* a, size_t count);

private:
    int ExtractItem(archive* a, archive_entry* entry);
    int WriteFile(archive* a, archive_entry* entry, const std::wstring& path);
    int CopyItemData(archive* a, platform::File& file);
    void CreateParents(const std::wstring& relative);

    std::wstring outPrefix_;
    std::wstring archiveKey_;
    const ExtractProgress& progress_;
    const ExtractItemProgress& items_;
    std::wstring lastParent_;
};

int Extractor::Run(archive* a, size_t count) {
    archive_entry* entry = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (progress_) progress_(static_cast<unsigned>(static_cast<uint64_t>(i) * 100 / count));
        if (items_) items_(static_cast<unsigned>(i), static_cast<unsigned>(count));
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) return kErrorArchive;  // fewer items than listed
        if (r < ARCHIVE_WARN) return DecoderResult(a, true);
        const int itemResult = ExtractItem(a, entry);
        if (itemResult != kOk) return itemResult;
    }
    return kOk;
}

int Extractor::ExtractItem(archive* a, archive_entry* entry) {
    const wchar_t* rawName = archive_entry_pathname_w(entry);
    if (rawName == nullptr) return kErrorArchive;
    std::wstring name = rawName;
    const bool isDir = archive_entry_filetype(entry) == AE_IFDIR;
    while (isDir && !name.empty() && IsSeparator(name.back())) name.pop_back();

    Out("Extracting " + ConsoleText(name));
    if (IsUnsafeName(name)) return kErrorUnsafeName;
    if (IsInvalidName(name)) return kErrorInvalidName;

    std::wstring relative = name;
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    const std::wstring path = outPrefix_ + relative;
    if (PathKey(path) == archiveKey_) return kErrorPackageName;
    CreateParents(relative);
    if (isDir) {
        Out("/");
        platform::MakeDirectory(path);  // an existing directory is fine
        lastParent_.clear();
        Out("\n");
        return kOk;
    }
    const int result = WriteFile(a, entry, path);
    if (result != kOk) return result;
    Out("\n");
    return kOk;
}

// Every directory on the way to the item is created; failures show up when the file
// itself cannot be created.
void Extractor::CreateParents(const std::wstring& relative) {
    const size_t last = relative.find_last_of(L'\\');
    if (last == std::wstring::npos) return;
    const std::wstring parent = relative.substr(0, last);
    if (parent == lastParent_) return;
    for (size_t pos = relative.find(L'\\'); pos != std::wstring::npos && pos <= last;
         pos = relative.find(L'\\', pos + 1)) {
        platform::MakeDirectory(outPrefix_ + relative.substr(0, pos));
    }
    lastParent_ = parent;
}

// A new file beside the target, under a name nothing else uses yet.
platform::File CreateBeside(const std::wstring& path, std::wstring* temp) {
    for (int n = 0; n < 100; ++n) {
        *temp = path + L".part" + (n == 0 ? std::wstring() : std::to_wstring(n));
        platform::File file = platform::File::Open(*temp, platform::FileAccess::Write, platform::FileShare::Read,
                                                   platform::FileCreate::CreateNew);
        if (file.IsOpen() || platform::LastError() != 80) return file;
    }
    return platform::File();
}

// The whole item replaces the target in one step. A read-only file of an earlier
// installation is replaced all the same; when the replacement fails it keeps its
// attribute, as it keeps its bytes.
bool ReplaceTarget(const std::wstring& temp, const std::wstring& path) {
    const uint32_t old = platform::GetAttributes(path);
    const bool readOnly = old != platform::kAttrInvalid && (old & platform::kAttrDirectory) == 0 &&
                          (old & platform::kAttrReadOnly) != 0;
    if (readOnly) {
        const uint32_t writable = old & ~platform::kAttrReadOnly;
        platform::SetAttributes(path, writable == 0 ? platform::kAttrNormal : writable);
    }
    if (platform::MoveFileReplacing(temp, path)) return true;
    if (readOnly) platform::SetAttributes(path, old);
    return false;
}

// The item is written under a temporary name and takes the target's place only when it
// is whole: a damaged item leaves the file of an earlier installation as it was.
int Extractor::WriteFile(archive* a, archive_entry* entry, const std::wstring& path) {
    std::wstring temp;
    platform::File file = CreateBeside(path, &temp);
    if (!file.IsOpen()) {
        OutError("can not open output file");
        return kErrorFile;
    }
    int result = CopyItemData(a, file);
    if (!file.Close() && result == kOk) {
        OutError("can not close output file");
        result = kErrorFile;
    }
    // The stored attributes reach us as a POSIX mode: read-only survives as missing write
    // bits and is set as the read-only attribute; hidden, system and archive are not
    // exposed by the reader and have no POSIX counterpart. Times are not restored: the
    // file bears the time of extraction.
    const int mode = static_cast<int>(archive_entry_perm(entry));
    if (result == kOk && (mode & 0111) != 0) platform::MarkExecutable(temp);
    if (result == kOk && !ReplaceTarget(temp, path)) {
        OutError("can not replace output file");
        result = kErrorFile;
    }
    if (result != kOk) {
        platform::DeleteFileAt(temp);
        return result;
    }
    if ((mode & 0222) == 0) platform::SetAttributes(path, platform::kAttrReadOnly);
    return kOk;
}

// Streams the item's bytes from the decoder into the file, block by block.
int Extractor::CopyItemData(archive* a, platform::File& file) {
    static const std::vector<char> zeros(64 * 1024);
    int64_t written = 0;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return kOk;
        if (r != ARCHIVE_OK) return DecoderResult(a, false);  // a CRC mismatch is only a warning
        while (written < offset) {  // a hole: the bytes are zeros
            const auto gap = static_cast<size_t>(
                std::min<int64_t>(offset - written, static_cast<int64_t>(zeros.size())));
            if (!file.Write(zeros.data(), gap)) {
                OutError("can not write output file");
                return kErrorFile;
            }
            written += static_cast<int64_t>(gap);
        }
        if (size > 0 && !file.Write(block, size)) {
            OutError("can not write output file");
            return kErrorFile;
        }
        written += static_cast<int64_t>(size);
    }
}

void OutFinal(int result) {
    switch (result) {
        case kOk: Out("\nEverything is Ok\n"); break;
        case kErrorMemory: OutError("can not allocate memory"); break;
        case kErrorCrc: OutError("CRC error"); break;
        case kErrorUnsupported: OutError("decoder doesn't support this archive"); break;
        case kErrorUnsafeName:
            OutError("item name leaves the output directory (absolute, drive or \"..\")");
            break;
        case kErrorInvalidName: OutError("item name is not one Windows can hold"); break;
        case kErrorPackageName: OutError("item name is that of the package being unpacked"); break;
        default: Out("\nERROR #" + std::to_string(result) + "\n"); break;
    }
    std::fflush(stdout);
}

bool IsExistingDirectory(const std::wstring& path) {
    const uint32_t attributes = platform::GetAttributes(path);
    return attributes != platform::kAttrInvalid && (attributes & platform::kAttrDirectory) != 0;
}

}  // namespace

int Extract7zArchive(const wchar_t* archive, const wchar_t* outDir, const ExtractProgress& progress) {
    return Extract7zArchive(archive, outDir, progress, ExtractItemProgress());
}

int Extract7zArchive(const wchar_t* archive, const wchar_t* outDir, const ExtractProgress& progress,
                     const ExtractItemProgress& items) {
    if (archive == nullptr) return -1;
    std::wstring outPrefix;
    if (outDir != nullptr) {
        outPrefix = outDir;
        if (outPrefix.empty() || !IsExistingDirectory(outPrefix)) return -1;
        if (!IsSeparator(outPrefix.back())) outPrefix += L'\\';
    }

    Out(std::string("\n7z Decoder (") + archive_version_string() + ")\n\n");
    {
        platform::File input = platform::File::Open(archive, platform::FileAccess::Read,
                                                    platform::FileShare::Read,
                                                    platform::FileCreate::OpenExisting);
        if (!input.IsOpen()) {
            OutError("can not open input file");
            std::fflush(stdout);
            return 1;
        }
    }
    const std::filesystem::path systemArchive = platform::SystemPath(archive);
    // Item names are decoded to wide text through the thread's character locale.
    platform::ScopedUtf8ThreadLocale nameLocale;

    size_t count = 0;
    // A start naming an impossible header database is damage, not a shortage of memory.
    int result = CheckStartHeader(systemArchive) == StartHeaderCheck::Damaged
                     ? kErrorArchive
                     : CountItems(systemArchive, &count);
    if (result == kOk) {
        ArchivePtr a = OpenReader(systemArchive, &result);
        if (a) {
            Extractor extractor(outPrefix, archive, progress, items);
            result = extractor.Run(a.get(), count);
        }
    }
    OutFinal(result);
    return result == kOk ? 0 : 1;
}
