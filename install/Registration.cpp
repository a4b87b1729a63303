#include "install/Registration.h"

#include <utility>
#include <vector>

#include "app/Staging.h"
#include "app/UIHelp.h"
#include "comm/ChannelSettings.h"
#include "comm/HttpInstallInfo.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace {

constexpr wchar_t kProductName[] = L"Orvane云电脑";
constexpr wchar_t kClientFileName[] = L"ovClient.exe";
constexpr wchar_t kUninstallerFileName[] = L"Uninstaller.exe";
constexpr wchar_t kPublisher[] = L"orvane cloud";
constexpr int kNetLinkResourceId = 152;

using Values = std::vector<std::pair<const wchar_t*, std::wstring>>;

// A value of [Installer] in the staged dat.ini. The copy is made writable first, so that
// a read-only copy can be read and later replaced.
std::wstring ReadStagedSetting(const wchar_t* key) {
    const std::wstring path = JoinPathW(platform::GetTempDirectory(), L"dat.ini");
    platform::SetAttributes(path, platform::kAttrNormal);
    return ReadInstallerSetting(path, key);
}

// Writes the values in order; the first failure ends it.
bool WriteValues(platform::RegistryKey& key, const Values& values) {
    for (const auto& [name, data] : values) {
        if (key.SetString(name, data) != platform::kRegistrySuccess) return false;
    }
    return true;
}

}  // namespace

bool RegisterInstallation() {
    const CUIHelp* context = CUIHelp::GetInstance();
    const std::wstring& version = HttpInstallInfo::Instance()->package.version;

    platform::RegistryKey vendor;
    if (vendor.Create(platform::RegistryRoot::CurrentUser, kVendorKey) == platform::kRegistrySuccess) {
        const Values values = {{L"installDir", context->installDir},
                               {L"Start", context->clientExe},
                               {L"Version", version}};
        if (!WriteValues(vendor, values)) return false;
        vendor.Close();
    }

    platform::RegistryKey uninstall;
    if (uninstall.Create(platform::RegistryRoot::LocalMachine, kUninstallKey) != platform::kRegistrySuccess) {
        return true;
    }
    std::wstring displayName = ReadStagedSetting(L"DisPlayName");
    if (displayName.empty()) displayName = kProductName;
    std::wstring installer;
    GetModulePathW(installer);
    const std::wstring uninstaller = JoinPathW(context->installDir, kUninstallerFileName);
    const Values values = {{L"DisplayName", displayName},
                           {L"InstallSource", installer},
                           {L"DisplayVersion", version},
                           {L"InstallLocation", JoinPathW(context->installDir, kClientFileName)},
                           {L"ModifyPath", uninstaller},
                           {L"UninstallString", uninstaller},
                           {L"DisplayIcon", uninstaller},
                           {L"Publisher", kPublisher}};
    return WriteValues(uninstall, values);
}

void CreateShortcuts(std::wstring& shortcutName) {
    if (!platform::InitializeCom()) return;
    const CUIHelp* context = CUIHelp::GetInstance();
    // Joined, so an installDir without its trailing backslash still names the client.
    const std::wstring target = JoinPathW(context->installDir, context->clientExe);
    shortcutName = ReadStagedSetting(L"InstallerShortcut");
    const std::wstring fileName = (shortcutName.empty() ? std::wstring(kProductName) : shortcutName) + L".lnk";
    for (platform::SpecialFolder folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
        const std::wstring dir = platform::GetSpecialFolder(folder);
        if (!dir.empty()) platform::CreateShellLink(dir + L"\\" + fileName, target, L"", L"");
    }
    platform::UninitializeCom();
}

bool CopyDatIniToInstallDir(platform::ResourceHandle resource) {
    return WriteResourceToFile(CUIHelp::GetInstance()->installDir, L"dat.ini", resource);
}

bool CopyNetLinkToInstallDir() {
    const platform::ResourceHandle resource = platform::FindModuleResource(L"DATA", kNetLinkResourceId);
    if (resource == nullptr) return false;
    return WriteResourceToFile(CUIHelp::GetInstance()->installDir, L"NetLink.dat", resource);
}
