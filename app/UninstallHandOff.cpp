#include "app/UninstallHandOff.h"

#include <chrono>
#include <thread>

#include "app/UIHelp.h"
#include "install/ProcessControl.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

// Gives an ended process time to let go of its files before the uninstaller removes them.
constexpr auto kAfterEnding = std::chrono::milliseconds(1000);

// false when a running process of that name could not be ended.
bool EndRunning(const std::wstring& exeName) {
    const uint32_t id = FindProcessByName(exeName);
    if (id == 0) return true;
    if (TerminateProcessById(id) == 0) return false;
    std::this_thread::sleep_for(kAfterEnding);
    return true;
}

// <installDir>\Uninstaller.exe, else Uninstaller.exe of the current directory; empty: none.
std::wstring FindUninstaller(const std::wstring& installDir) {
    std::wstring path = JoinPathW(installDir, kUninstallerExe);
    if (IsFile(path)) return path;
    path = kUninstallerExe;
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
