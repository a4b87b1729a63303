/*
 * Wraps the Windows shell. ShellOpen records each call in an in-process history, then passes the
 * target to ShellExecuteW with the open verb. Special folders come from SHGetSpecialFolderPathW,
 * and COM is set up per thread as a single-threaded apartment.
 */
#include "platform/Shell.h"

#include <mutex>

#include "platform/Files.h"
#include "platform/detail/Win32.h"
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace platform {
namespace {

std::mutex g_historyLock;
std::vector<ShellOpenEntry> g_history;

void RecordOpen(const std::wstring& target, const std::wstring& parameters, ShowState show) {
    std::lock_guard<std::mutex> guard(g_historyLock);
    g_history.push_back(ShellOpenEntry{target, parameters, static_cast<int>(show)});
}

// Empty parameters or working directory are passed as null, not as empty strings.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

bool ShellOpen(const std::wstring& target, const std::wstring& parameters,
               const std::wstring& workingDir, ShowState show) {
    RecordOpen(target, parameters, show);
    if (target.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Values above 32 mean success; below, the value is the reason.
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", target.c_str(), OrNull(parameters), OrNull(workingDir), static_cast<int>(show)));
    if (result <= 32) {
        // Prefers the thread's error code. When none is set, the small return value itself becomes
        // the error.
        SetLastError(::GetLastError() != 0 ? ::GetLastError() : static_cast<uint32_t>(result));
        return false;
    }
    SetLastError(0);
    return true;
}

std::vector<ShellOpenEntry> ShellOpenHistory() {
    std::lock_guard<std::mutex> guard(g_historyLock);
    return g_history;
}

std::wstring GetSpecialFolder(SpecialFolder folder) {
    const int id = folder == SpecialFolder::Programs ? CSIDL_PROGRAMS : CSIDL_DESKTOP;
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, path, id, FALSE)) return {};
    std::wstring dir = path;
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return dir;
}

// A thread that already has COM in the other apartment model can still use it.
bool InitializeCom() {
    const HRESULT r = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(r) || r == RPC_E_CHANGED_MODE;
}

void UninitializeCom() { ::CoUninitialize(); }

}  // namespace platform
