#include "app/UninstallHandOff.h"

#include "app/UIHelp.h"
#include "install/ProcessControl.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

// Gives an ended process time to let go of its files before the uninstaller removes them.
constexpr unsigned kAfterEndingMs = 1000;

// false when a running process of that name could not be ended.
bool EndRunning(const std::wstring& exeName) { return EndProcessesByName(exeName, kAfterEndingMs); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "X:\..." or "\\server\share\...": a path that does not depend on the current directory.
bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
        const wchar_t drive = path[0];
        return (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    }
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// <installDir>\Uninstaller.exe; empty: none. Never one of the current directory: the
// installer runs elevated, and that directory is usually the user's downloads.
std::wstring FindUninstaller(const std::wstring& installDir) {
    if (!IsFullPath(installDir)) return L"";
    const std::wstring path = JoinPathW(installDir, kUninstallerExe);
    return IsFile(path) ? path : std::wstring();
}

}  // namespace

HandOffResult RunUninstallHandOff() {
    CUIHelp* context = CUIHelp::GetInstance();
    if (!EndRunning(context->clientExe)) return HandOffResult::CloseClientFailed;
    if (!EndRunning(kBrowserComponentExe)) return HandOffResult::CloseBrowserFailed;

    const std::wstring uninstaller = FindUninstaller(context->installDir);
    if (uninstaller.empty()) return HandOffResult::UninstallerMissing;
    if (!platform::ShellOpen(uninstaller, kUninstallerArgument, L"", platform::ShowState::Hide)) {
        WriteLog(LogLevel::Error, L"UninstallHandOff.cpp", __LINE__, L"RunUninstallHandOff",
                 L"starting %ls failed", uninstaller.c_str());
        return HandOffResult::UninstallerNotStarted;
    }
    return HandOffResult::Started;
}

const wchar_t* HandOffErrorText(HandOffResult result) {
    switch (result) {
    case HandOffResult::CloseClientFailed: return L"关闭客户端失败";
    case HandOffResult::CloseBrowserFailed: return L"关闭QT浏览器组件失败";
    case HandOffResult::UninstallerMissing: return L"没有找到卸载程序，请手动删除";
    case HandOffResult::Started:
    case HandOffResult::UninstallerNotStarted: break;
    }
    return L"";
}

const wchar_t* HandOffErrorCaption(HandOffResult result) {
    switch (result) {
    case HandOffResult::CloseClientFailed:
    case HandOffResult::CloseBrowserFailed: return L"错误";
    case HandOffResult::UninstallerMissing: return L"错误提示";
    case HandOffResult::Started:
    case HandOffResult::UninstallerNotStarted: break;
    }
    return L"";
}
