#pragma once
// Every test runs in a system root of its own under a fresh temporary directory, so
// nothing a test does touches the real home directory or another test.
#include <string>

namespace testing_support {

class ScopedSystemRoot {
public:
    ScopedSystemRoot();   // makes the directory and points the platform layer at it
    ~ScopedSystemRoot();  // removes it again
    ScopedSystemRoot(const ScopedSystemRoot&) = delete;
    ScopedSystemRoot& operator=(const ScopedSystemRoot&) = delete;

    const std::string& path() const { return path_; }
    // The real path of a Windows-shaped path in this root.
    std::string Native(const std::wstring& windowsPath) const;

private:
    std::string path_;
};

// Whole-file helpers on real paths.
std::string ReadFileBytes(const std::string& nativePath);
void WriteFileBytes(const std::string& nativePath, const std::string& bytes);

}  // namespace testing_support
