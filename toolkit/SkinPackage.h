#pragma once
// Where a window's description and images come from: an in-memory copy of a zip package
// (the "ZIPRES" resource, or a zip file) or a folder of loose files.
#include <string>
#include <vector>

namespace toolkit {

class SkinPackage {
public:
    SkinPackage() = default;

    // Takes the bytes of a zip archive; false when they are empty.
    bool OpenZipBytes(std::string bytes);
    // Copies the bytes of resource "ZIPRES" <number> of the module; false when the resource
    // is missing, cannot be loaded or is empty.
    bool OpenZipResource(int number);
    // A zip file on disk (Windows-shaped path); false when it cannot be read or is empty.
    bool OpenZipFile(const std::wstring& path);
    // A folder of loose files (Windows-shaped path).
    bool OpenFolder(const std::wstring& path);

    bool IsOpen() const { return kind_ != Kind::None; }
    // The whole file of that name (a zip entry in the root, compared without regard to
    // ASCII letter case). false when missing or unreadable.
    bool ReadFile(const std::wstring& name, std::string* bytes) const;
    // The file names of a zip package, in archive order (empty for a folder).
    std::vector<std::wstring> ListFiles() const;

private:
    enum class Kind { None, Zip, Folder };
    Kind kind_ = Kind::None;
    std::string zip_;
    std::wstring folder_;  // Windows-shaped
};

}  // namespace toolkit
