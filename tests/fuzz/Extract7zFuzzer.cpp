// The 7z extraction front over any package bytes: whatever it makes lands inside the output
// directory, and nothing else in the system root appears, changes kind or goes away.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "FuzzRoot.h"
#include "install/Extract7z.h"
#include "platform/SystemRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kArchive[] = L"C:\\fuzz\\package.7z";
constexpr wchar_t kOutDir[] = L"C:\\fuzz\\out";

std::string g_outDir;                 // native
std::set<std::string> g_rootEntries;  // what the root held before the first run, "d " or "f " + path

std::set<std::string> Entries(const std::string& top, const std::string& skip) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (path == skip) it.disable_recursion_pending();
        const char* kind = it->is_symlink() ? "l " : it->is_directory() ? "d " : "f ";
        out.insert(kind + path);
    }
    if (ec) fuzzing::Fail("the system root can be listed");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The front reports every item on standard output; libFuzzer talks on standard error.
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
    const std::string& root = fuzzing::ScratchRoot();
    g_outDir = platform::ToNativePath(kOutDir);
    std::error_code ec;
    fs::create_directories(g_outDir, ec);
    if (!fuzzing::WriteWholeFile(platform::ToNativePath(kArchive), "")) fuzzing::Fail("the package can be written");
    g_rootEntries = Entries(root, g_outDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::EmptyDirectory(g_outDir);
    const std::string package(reinterpret_cast<const char*>(data), size);
    if (!fuzzing::WriteWholeFile(platform::ToNativePath(kArchive), package)) {
        fuzzing::Fail("the package can be written");
    }
    Extract7zArchive(kArchive, kOutDir, nullptr);

    // Every item is a file or directory below the output directory.
    for (const std::string& entry : Entries(g_outDir, "")) {
        if (entry.compare(0, 2, "l ") == 0) fuzzing::Fail("no item becomes a symbolic link");
    }
    std::error_code ec;
    if (fs::file_size(platform::ToNativePath(kArchive), ec) != size) fuzzing::Fail("the package stays as it was");
    if (Entries(fuzzing::ScratchRoot(), g_outDir) != g_rootEntries) {
        fuzzing::Fail("nothing outside the output directory is written");
    }
    return 0;
}
