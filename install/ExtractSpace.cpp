/*
 * Walks the 7z header database of the package, without decoding any item, to estimate what an
 * extraction into the install directory will add to its drive, then compares that with the space
 * free to the caller there. ExtractionNeeds compares each file item with the file it would
 * replace; ExtractionFits turns every case it cannot judge into a pass, leaving the failure to the
 * extraction itself.
 */
#include "install/ExtractSpace.h"

#include "install/ArchiveFile.h"
#include "install/SevenZipStartHeader.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

// The size of the file an item would replace; 0 when there is none (or it cannot be read).
uint64_t ExistingSize(const std::wstring& path) {
    platform::File file = platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::ReadWrite,
                                               platform::FileCreate::OpenExisting);
    uint64_t size = 0;
    // A file that opens but whose size cannot be read counts as absent, so its item is counted in
    // full.
    return file.IsOpen() && file.Size(&size) ? size : 0;
}

std::wstring ItemPath(std::wstring dir, std::wstring name) {
    std::replace(name.begin(), name.end(), L'/', L'\\');
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir + name;
}

}  // namespace

bool ExtractionNeeds(const std::wstring& archivePath, const std::wstring& installDir, uint64_t* bytes) {
    const std::filesystem::path systemPath = platform::SystemPath(archivePath);
    // A damaged start would have the decoder reserve what it announces: the extraction
    // reports it, unmeasured.
    if (CheckStartHeader(systemPath) == StartHeaderCheck::Damaged) return false;
    ArchivePtr a(archive_read_new());
    if (!a) return false;
    archive_read_support_format_7zip(a.get());
    if (OpenArchiveFile(a.get(), systemPath, 1 << 16) != ARCHIVE_OK) return false;
    uint64_t added = 0;
    uint64_t largestReplaced = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return false;
        const wchar_t* name = archive_entry_pathname_w(entry);
        // Directories, nameless items and items with no recorded size add nothing to the estimate.
        if (archive_entry_filetype(entry) == AE_IFDIR || name == nullptr || !archive_entry_size_is_set(entry)) {
            continue;
        }
        const auto size = static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
        const uint64_t existing = ExistingSize(ItemPath(installDir, name));
        // Example: a 10 MB item over a 4 MB file adds 6 MB here, while its 4 MB overlap goes to
        // largestReplaced, since the new copy sits beside the old one until it replaces it.
        added += size > existing ? size - existing : 0;
        largestReplaced = std::max(largestReplaced, std::min(size, existing));
    }
    *bytes = added + largestReplaced;
    return true;
}

bool ExtractionFits(const std::wstring& archive, const std::wstring& installDir) {
    uint64_t needed = 0;
    platform::DiskSpace space;
    // The drive is taken as the first two characters of installDir (as "C:"); shorter paths skip
    // the check.
    if (!ExtractionNeeds(archive, installDir, &needed) || installDir.size() < 2 ||
        !platform::DiskFreeSpace(installDir.substr(0, 2), &space)) {
        return true;
    }
    // Exactly enough free space counts as fitting.
    if (needed <= space.availableToCaller) return true;
    WriteLog(LogLevel::Error, L"ExtractSpace", __LINE__, L"CProcessWnd::InstallJob",
             L"unpacking needs %llu bytes, drive %ls has %llu bytes free", static_cast<unsigned long long>(needed),
             installDir.substr(0, 2).c_str(), static_cast<unsigned long long>(space.availableToCaller));
    return false;
}
