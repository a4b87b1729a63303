#include "app/Staging.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Privilege.h"
#include "support/TextUtil.h"

namespace {

constexpr int kCaBundleId = 104;

}  // namespace

bool WriteResourceToFile(const std::wstring& directory, const std::wstring& fileName,
                         platform::ResourceHandle resource) {
    const uint32_t size = platform::SizeofModuleResource(resource);
    if (size == 0) return false;
    const void* loaded = platform::LoadModuleResource(resource);
    if (loaded == nullptr) return false;
    const void* bytes = platform::LockModuleResource(loaded);
    if (bytes == nullptr) return false;

    const std::wstring path = JoinPathW(directory, fileName);
    platform::DeleteFileAt(path);  // a failure shows in the open below
    // Truncating as well: when the old file could not be deleted but can be opened, a
    // longer old file must not keep its tail behind the new bytes.
    platform::File file = platform::File::Open(path, platform::FileAccess::ReadWrite,
                                               platform::FileShare::None,
                                               platform::FileCreate::CreateAlways,
                                               platform::kAttrNormal);
    if (!file.IsOpen()) return false;
    size_t written = 0;
    const bool ok = file.Write(bytes, size, &written) && written == size;
    // A close the system reports as failed may have lost the bytes: not written.
    return file.Close() && ok;
}

bool StageResourceToTemp(const std::wstring& fileName, platform::ResourceHandle resource) {
    const std::wstring temp = platform::GetTempDirectory();
    if (temp.empty()) return false;  // never a file relative to the current directory
    return WriteResourceToFile(temp, fileName, resource);
}

bool StageCaBundle() {
    const platform::ResourceHandle bundle = platform::FindModuleResource(L"DATA", kCaBundleId);
    if (bundle == nullptr) return false;
    return StageResourceToTemp(L"cacert.pem", bundle);
}

bool EnableDebugPrivilege() { return platform::EnableDebugPrivilegeInToken(); }
