/*
 * Creates a Windows shell link through the COM shell link object. The target, optional working
 * directory and description are set on IShellLinkW, then the link is saved through its
 * IPersistFile interface. Any failing HRESULT is stored as the last error and ends the call, and
 * ComPtr releases whatever was obtained.
 */
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/detail/Win32.h"
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace platform {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
public:
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    // Hands the slot to an API that fills it. Nothing already held is released first.
    T** Receive() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

bool Fail(HRESULT r) {
    SetLastError(static_cast<uint32_t>(r));
    return false;
}

}  // namespace

// The caller has COM on its thread (InitializeCom). Saving over an existing link replaces it.
bool CreateShellLink(const std::wstring& linkPath, const std::wstring& target,
                     const std::wstring& workingDir, const std::wstring& description) {
    // Rejects a path ending in a separator, since it names a folder rather than a link file.
    if (linkPath.empty() || target.empty() || linkPath.back() == L'\\' || linkPath.back() == L'/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ComPtr<IShellLinkW> link;
    HRESULT r = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(link.Receive()));
    if (FAILED(r)) return Fail(r);
    if (FAILED(r = link->SetPath(target.c_str()))) return Fail(r);
    if (!workingDir.empty() && FAILED(r = link->SetWorkingDirectory(workingDir.c_str()))) return Fail(r);
    if (!description.empty() && FAILED(r = link->SetDescription(description.c_str()))) return Fail(r);
    ComPtr<IPersistFile> file;
    r = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive()));
    if (FAILED(r)) return Fail(r);
    if (FAILED(r = file->Save(linkPath.c_str(), TRUE))) return Fail(r);
    SetLastError(0);
    return true;
}

}  // namespace platform
