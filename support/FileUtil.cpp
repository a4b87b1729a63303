/*
 * Answers file-system questions on Windows-shaped paths by passing them through
 * platform::SystemPath to std::filesystem. Directory trees are deleted through the platform find
 * and delete calls. Examine and MakeDirectories wrap each filesystem call so that a failure comes
 * back as false or in ec. The module-path functions build on each other. The wide path is checked
 * against a length bound and converted to the ANSI code page for the narrow path. The directory is
 * then cut at the last backslash that LastSeparator936 finds outside double-byte characters.
 */
#include "support/FileUtil.h"

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kWidePathBuffer = 32767;
constexpr size_t kNarrowPathBuffer = 260;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The filesystem facility reports through ec; only allocation can still throw.
template <typename Test>
bool Examine(const std::wstring& path, Test test) {
    if (path.empty()) return false;
    try {
        std::error_code ec;
        // A set ec makes the answer false even when the test returned true, so a path that cannot
        // be examined counts as neither file nor directory.
        return test(platform::SystemPath(path), ec) && !ec;
    } catch (const std::exception&) {
        return false;
    }
}

template <typename Make>
bool MakeDirectories(const std::wstring& path, std::error_code& ec, Make make) {
    try {
        return make(platform::SystemPath(path), ec);
    } catch (const std::exception&) {
        // Any exception is reported in ec as out of memory.
        ec = std::make_error_code(std::errc::not_enough_memory);
        return false;
    }
}

// The last backslash of a code page 936 text that is a separator: the second byte of a
// double-byte character may have the value of a backslash.
size_t LastSeparator936(const std::string& text) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
            // A lead byte in 0x81..0xFE takes the next byte with it, so in 0x81 0x5C the 0x5C is
            // not a separator.
            ++i;
        } else if (byte == '\\') {
            found = i;
        }
    }
    return found;
}

}  // namespace

bool IsFile(const std::wstring& path) {
    return Examine(path, [](const fs::path& p, std::error_code& ec) { return fs::is_regular_file(p, ec); });
}

bool IsFileA(const std::string& path) {
    return IsFile(platform::CodePageToWide(path, platform::kCodePageAnsi));
}

bool IsDirectory(const std::wstring& path) {
    return Examine(path, [](const fs::path& p, std::error_code& ec) { return fs::is_directory(p, ec); });
}

bool create_directories(const std::wstring& path, std::error_code& ec) {
    return MakeDirectories(path, ec, [](const fs::path& p, std::error_code& e) {
        // As with the standard call, true means a directory was made, and an existing directory
        // gives false with ec clear.
        return fs::create_directories(p, e);
    });
}

bool create_directory(const std::wstring& path, std::error_code& ec) {
    return MakeDirectories(path, ec, [](const fs::path& p, std::error_code& e) {
        return fs::create_directory(p, e);
    });
}

bool DeleteDirectoryContents(const std::wstring& path) {
    if (path.empty()) return false;
    std::wstring dir = path;
    while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
    // A path of separators only would name the root of the current drive.
    if (dir.empty()) return false;
    platform::DirectoryFind find(dir + L"\\*");  // closed on every way out
    if (!find.Valid()) return false;
    platform::FindData entry;
    while (find.Next(&entry)) {
        // Skipping . and .. keeps the recursion from going back into the directory itself or its
        // parent.
        if (entry.name == L"." || entry.name == L"..") continue;
        const std::wstring child = dir + L"\\" + entry.name;
        if (entry.attributes & platform::kAttrDirectory) {
            // The first failure stops the walk, and the entries already removed stay removed.
            if (!DeleteDirectoryContents(child) || !platform::RemoveEmptyDirectory(child)) return false;
        } else if (!platform::DeleteFileAt(child)) {
            return false;
        }
    }
    return true;
}

bool RemoveDirectoryTree(const std::wstring& path) {
    // The directory itself is removed only when every entry in it went.
    return DeleteDirectoryContents(path) && platform::RemoveEmptyDirectory(path);
}

bool GetModulePathW(std::wstring& out) {
    const std::wstring path = platform::GetModuleFileName();
    // The path must be non-empty and at most kWidePathBuffer - 2 characters long.
    if (path.empty() || path.size() >= kWidePathBuffer - 1) return false;
    out = path;
    return true;
}

bool GetModulePathA(std::string& out) {
    std::wstring wide;
    if (!GetModulePathW(wide)) return false;
    const std::string narrow = platform::WideToCodePage(wide, platform::kCodePageAnsi);
    // A conversion that yields nothing, or 260 bytes or more, counts as failure.
    if (narrow.empty() || narrow.size() >= kNarrowPathBuffer) return false;
    out = narrow;
    return true;
}

bool GetModuleDirectoryA(std::string& out) {
    std::string path;
    if (!GetModulePathA(path)) return false;
    const size_t slash = LastSeparator936(path);
    if (slash == std::string::npos) return false;
    // The backslash itself is left out: C:\app\setup.exe gives C:\app.
    out = path.substr(0, slash);
    return true;
}

std::string GetModuleDirectoryA() {
    std::string dir;
    return GetModuleDirectoryA(dir) ? dir : std::string();
}
