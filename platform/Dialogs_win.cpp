#include "platform/Dialogs.h"

#include <cstdio>
#include <mutex>

#include "platform/AppendStream.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

#include "platform/detail/Win32.h"
#include <objbase.h>
#include <shlobj.h>

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_messageBox;
FolderBrowserHandler g_folderBrowser;

UINT IconFlag(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::None: return 0;
        case DialogIcon::Error: return MB_ICONERROR;
        case DialogIcon::Warning: return MB_ICONWARNING;
        case DialogIcon::Information: return MB_ICONINFORMATION;
    }
    return 0;
}

// One line of dialogs.log: breaks written as \n, tabs as blanks.
std::wstring OneLine(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else {
            out += c == L'\t' ? L' ' : c;
        }
    }
    return out;
}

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

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_messageBox = std::move(handler);
}

DialogResult ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                            DialogButtons buttons, DialogIcon icon) {
    const MessageBoxRequest request{text, caption, buttons, icon};
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_messageBox;
    }
    return handler ? handler(request) : SystemMessageBox(request);
}

void SetFolderBrowserHandler(FolderBrowserHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_folderBrowser = std::move(handler);
}

bool BrowseForFolder(const std::wstring& title, std::wstring* chosen) {
    FolderBrowserHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_folderBrowser;
    }
    return handler ? handler(title, chosen) : SystemFolderBrowser(title, chosen);
}

// No system root here: the record lies in the temporary directory, beside the day log.
void RecordUnattendedMessageBox(const MessageBoxRequest& request, const std::wstring& answer) {
    std::wstring line = OneLine(request.caption) + L"\t" + OneLine(request.text);
    if (!answer.empty()) line += L"\t" + OneLine(answer);
    line += L"\n";
    const std::string bytes = WideToCodePage(line, kCodePageUtf8);
    std::lock_guard<std::mutex> guard(g_lock);
    if (std::FILE* log = OpenAppendStream(GetTempDirectory() + L"dialogs.log")) {
        std::fwrite(bytes.data(), 1, bytes.size(), log);
        std::fclose(log);
    }
}

}  // namespace platform
