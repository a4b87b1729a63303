#include "platform/Paths.h"
#include "platform/detail/SystemDialogs.h"

#include "platform/detail/Win32.h"
#include <objbase.h>
#include <shlobj.h>

namespace platform::detail {
namespace {

UINT IconFlag(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::None: return 0;
        case DialogIcon::Error: return MB_ICONERROR;
        case DialogIcon::Warning: return MB_ICONWARNING;
        case DialogIcon::Information: return MB_ICONINFORMATION;
    }
    return 0;
}

}  // namespace

DialogResult SystemMessageBox(const MessageBoxRequest& request) {
    const UINT buttons = request.buttons == DialogButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    const int answer = ::MessageBoxW(nullptr, request.text.c_str(), request.caption.c_str(),
                                     buttons | IconFlag(request.icon) | MB_SETFOREGROUND);
    return answer == IDOK ? DialogResult::Ok : DialogResult::Cancel;
}

// The shell's folder browser in its resizable style with an edit field; it needs COM on
// the calling thread, which it initialises for itself when nobody has.
bool SystemFolderBrowser(const std::wstring& title, std::wstring* chosen) {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BROWSEINFOW info{};
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bool ok = false;
    if (PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info); item != nullptr) {
        wchar_t path[MAX_PATH] = {};
        if (::SHGetPathFromIDListW(item, path) && path[0] != L'\0') {
            *chosen = path;
            ok = true;
        }
        ::CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return ok;
}

// No system root here: the record lies in the temporary directory, beside the day log.
std::wstring DialogsLogPath() { return GetTempDirectory() + L"dialogs.log"; }

}  // namespace platform::detail
