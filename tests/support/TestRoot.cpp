/*
 * Creates a unique temporary directory per test, exports it as ORVANE_ROOT and hands it to the
 * platform layer, and deletes the whole tree when the object goes.
 */
#include "TestRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"

namespace testing_support {

ScopedSystemRoot::ScopedSystemRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Exported so child processes started afterwards inherit the same root.
    setenv("ORVANE_ROOT", path_.c_str(), 1);
    platform::SetSystemRoot(path_);
}

ScopedSystemRoot::~ScopedSystemRoot() {
    std::error_code ec;
    // Read-only files and directories left by a test must not keep the tree behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // Errors go into ec, so the destructor never throws and a tree that can't be removed is left
    // behind.
    std::filesystem::remove_all(path_, ec);
}

std::string ScopedSystemRoot::Native(const std::wstring& windowsPath) const {
    return platform::ToNativePath(windowsPath);
}

std::string ReadFileBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& nativePath, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path());
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
