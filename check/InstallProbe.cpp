#include "check/InstallProbe.h"

#include <exception>

#include "check/InstallPathCheck.h"
#include "platform/Registry.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

#define PROBE_LOG(level, ...) WriteLog(level, L"CheckWnd", __LINE__, L"CCheckWnd::CheckRegedit", __VA_ARGS__)

// Only ASCII capitals change: the command line is narrow text of any code page, whose
// multi-byte characters must stay as they are.
void LowerAsciiInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out) {
    platform::RegistryKey key;
    if (key.Open(platform::RegistryRoot::CurrentUser, keyPath) != platform::kRegistrySuccess) return false;
    std::wstring value;
    const bool read = key.QueryString(valueName, &value) == platform::kRegistrySuccess;
    key.Close();
    if (!read) return false;
    const size_t nul = value.find(L'\0');
    if (nul != std::wstring::npos) value.resize(nul);
    out = std::move(value);
    return true;
}

bool InstallationMarkedIncomplete() {
    std::wstring mark;
    return ReadRegString(kVendorKey, kIncompleteValue, mark);
}

_CHECKTYPE DecideInstallType(bool requestSucceeded, const PackageInfo& package, std::string& commandLine) {
    if (!requestSucceeded) {
        PROBE_LOG(LogLevel::Error, L" Get /pc/UpdateRequest Failed ");
        return CHECK_NET_ERROR;
    }
    if (package.size == 0) {
        PROBE_LOG(LogLevel::Error, L" Get /pc/UpdateRequest dwSize 0 ");
        return CHECK_ENV_ERROR;
    }

    CUIHelp* context = CUIHelp::GetInstance();
    std::wstring value;
    if (!ReadRegString(kVendorKey, L"installDir", value)) return CHECK_INSTALL;
    // A registered directory the install options would refuse (a drive root, a drive that is
    // not there, no drive at all) is no installation: nothing is written there.
    if (CheckInstallPath(value) != PathCheck::Ok) {
        PROBE_LOG(LogLevel::Error, L" registered installDir refused [%ls] ", value.c_str());
        return CHECK_INSTALL;
    }
    context->installDir = value;
    if (!ReadRegString(kVendorKey, L"Start", value)) return CHECK_INSTALL;
    context->clientExe = value;
    std::wstring installedVersion;
    if (!ReadRegString(kVendorKey, L"Version", installedVersion)) return CHECK_INSTALL;

    if (!commandLine.empty()) {
        LowerAsciiInPlace(commandLine);
        if (commandLine == "repair") return CHECK_REPAIR;
        if (commandLine == "uninstall") return CHECK_UNINSTALL;
    }
    // Any difference is an upgrade, also towards an older version: the service decides. An
    // unfinished installation is of no version: installing it again rewrites it whole.
    if (installedVersion != package.version || InstallationMarkedIncomplete()) return CHECK_UPGRADE;
    return IsFile(JoinPathW(context->installDir, context->clientExe)) ? CHECK_START : CHECK_INSTALL;
}

_CHECKTYPE ProbeInstallType(std::string& commandLine) {
    try {
        HttpInstallInfo* info = HttpInstallInfo::Instance();
        const bool answered = info->RequestInstallInfo();
        return DecideInstallType(answered, info->package, commandLine);
    } catch (const std::exception& e) {
        PROBE_LOG(LogLevel::Error, L" Get /pc/UpdateRequest Failed  exception[%ls] ", NarrowToWide(e.what()).c_str());
    } catch (...) {
        PROBE_LOG(LogLevel::Error, L" Get /pc/UpdateRequest Failed  exception ");
    }
    return CHECK_NET_ERROR;
}
