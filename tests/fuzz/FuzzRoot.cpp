/*
 * Makes one scratch directory per fuzzing process on the first ScratchRoot call, sets it as the
 * system root through ORVANE_ROOT and platform::SetSystemRoot, and removes it at normal exit.
 * EmptyDirectory clears what lies below a directory, WriteWholeFile replaces a file, and Fail
 * aborts.
 */
#include "FuzzRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/SystemRoot.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// Empty until ScratchRoot first succeeds; after that every call returns this same path.
std::string g_root;

void RemoveRoot() {
    EmptyDirectory(g_root);
    std::error_code ec;
    fs::remove(g_root, ec);
}

}  // namespace

const std::string& ScratchRoot() {
    if (!g_root.empty()) return g_root;
    std::string pattern = (fs::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("a scratch directory can be made");
    g_root = pattern;
    setenv("ORVANE_ROOT", g_root.c_str(), 1);
    platform::SetSystemRoot(g_root);
    std::atexit(RemoveRoot);
    return g_root;
}

void EmptyDirectory(const std::string& nativeDir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(nativeDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Owner permissions are added before removal so read-only items can be deleted; symlinks
        // are skipped so their targets are left alone.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    for (const auto& entry : fs::directory_iterator(nativeDir, ec)) fs::remove_all(entry.path(), ec);
}

bool WriteWholeFile(const std::string& nativePath, const std::string& bytes) {
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after flush, so a failed open or write returns false.
    return static_cast<bool>(out.flush());
}

void Fail(const char* property) {
    std::fprintf(stderr, "\nbroken property: %s\n", property);
    std::abort();
}

}  // namespace fuzzing
