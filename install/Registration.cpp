/*
 * Writes the installation's registry records, shortcuts and data files from the installer
 * context's installDir and clientExe. Settings such as the display name and the shortcut name come
 * from the dat.ini staged in the temporary directory, read through ReadStagedSetting. Registry
 * values go through WriteValues, which logs and stops at the first failed write.
 * RegisterInstallation uses it for the current-user vendor key and then for the local-machine
 * uninstall key, while the incomplete mark is set and cleared on the vendor key separately.
 */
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
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr wchar_t kProductName[] = L"Orvane云电脑";
constexpr wchar_t kClientFileName[] = L"ovClient.exe";
constexpr wchar_t kUninstallerFileName[] = L"Uninstaller.exe";
constexpr wchar_t kPublisher[] = L"orvane cloud";
constexpr int kNetLinkResourceId = 152;

#define REG_LOG(function, level, ...) WriteLog(level, L"Registration.cpp", __LINE__, function, __VA_ARGS__)

using Values = std::vector<std::pair<const wchar_t*, std::wstring>>;

// A value of [Installer] in the staged dat.ini. The copy is made writable first, so that
// a read-only copy can be read and later replaced.
std::wstring ReadStagedSetting(const wchar_t* key) {
    const std::wstring path = JoinPathW(platform::GetTempDirectory(), L"dat.ini");
    // Resetting the attributes to normal clears a read-only flag; the result is not checked, and
    // the read goes ahead either way.
    platform::SetAttributes(path, platform::kAttrNormal);
    return ReadInstallerSetting(path, key);
}

// Writes the values in order; the first failure ends it.
bool WriteValues(platform::RegistryKey& key, const Values& values) {
    for (const auto& [name, data] : values) {
        const int32_t result = key.SetString(name, data);
        if (result != platform::kRegistrySuccess) {
            REG_LOG(L"RegisterInstallation", LogLevel::Error, L"registry value %ls cannot be written (%d)", name,
                    static_cast<int>(result));
            return false;
        }
    }
    return true;
}

}  // namespace

bool MarkInstallationIncomplete() {
    platform::RegistryKey vendor;
    // The || short-circuits, so SetString runs only on a key that was created, and either failure
    // gives the same log line and false.
    if (vendor.Create(platform::RegistryRoot::CurrentUser, kVendorKey) != platform::kRegistrySuccess ||
        vendor.SetString(kIncompleteValue, L"1") != platform::kRegistrySuccess) {
        REG_LOG(L"MarkInstallationIncomplete", LogLevel::Error, L"unfinished-installation mark cannot be set");
        return false;
    }
    return true;
}

bool ClearIncompleteMark() {
    platform::RegistryKey vendor;
    const int32_t opened = vendor.Open(platform::RegistryRoot::CurrentUser, kVendorKey);
    // A failed open is carried forward as the result, so a missing vendor key, reported as not
    // found, counts as success just like a missing value.
    const int32_t result = opened == platform::kRegistrySuccess ? vendor.DeleteValue(kIncompleteValue) : opened;
    if (result != platform::kRegistrySuccess && result != platform::kRegistryNotFound) {
        REG_LOG(L"ClearIncompleteMark", LogLevel::Error, L"unfinished-installation mark cannot be removed (%d)",
                static_cast<int>(result));
        return false;
    }
    return true;
}

RegistrationResult RegisterInstallation() {
    const CUIHelp* context = CUIHelp::GetInstance();
    const std::wstring& version = HttpInstallInfo::Instance()->package.version;

    // A key that cannot be made is as unwritten as a value: later runs would not find the
    // installation, or the system would not list it.
    platform::RegistryKey vendor;
    if (vendor.Create(platform::RegistryRoot::CurrentUser, kVendorKey) != platform::kRegistrySuccess) {
        REG_LOG(L"RegisterInstallation", LogLevel::Error, L"vendor key cannot be created");
        return RegistrationResult::VendorKeyFailed;
    }
    const Values vendorValues = {{L"installDir", context->installDir},
                                 {L"Start", context->clientExe},
                                 {L"Version", version}};
    if (!WriteValues(vendor, vendorValues)) return RegistrationResult::VendorKeyFailed;
    // The vendor key is finished here, and its handle is not held while the uninstall key is
    // written.
    vendor.Close();

    platform::RegistryKey uninstall;
    if (uninstall.Create(platform::RegistryRoot::LocalMachine, kUninstallKey) != platform::kRegistrySuccess) {
        REG_LOG(L"RegisterInstallation", LogLevel::Error, L"uninstall key cannot be created");
        return RegistrationResult::UninstallEntryFailed;
    }
    std::wstring displayName = ReadStagedSetting(L"DisPlayName");
    if (displayName.empty()) displayName = kProductName;
    std::wstring installer;
    // The running installer's own path, recorded as the install source.
    GetModulePathW(installer);
    const std::wstring uninstaller = JoinPathW(context->installDir, kUninstallerFileName);
    // InstallLocation holds the client executable's full path, and ModifyPath, UninstallString and
    // DisplayIcon all name the uninstaller in installDir.
    const Values values = {{L"DisplayName", displayName},
                           {L"InstallSource", installer},
                           {L"DisplayVersion", version},
                           {L"InstallLocation", JoinPathW(context->installDir, kClientFileName)},
                           {L"ModifyPath", uninstaller},
                           {L"UninstallString", uninstaller},
                           {L"DisplayIcon", uninstaller},
                           {L"Publisher", kPublisher}};
    return WriteValues(uninstall, values) ? RegistrationResult::Written : RegistrationResult::UninstallEntryFailed;
}

void CreateShortcuts(std::wstring& shortcutName) {
    // Without COM no shell link can be made, so nothing is written and shortcutName keeps the
    // value it came in with.
    if (!platform::InitializeCom()) {
        REG_LOG(L"CProcessWnd::CreateShortcuts", LogLevel::Error, L"no shortcuts: COM cannot be initialised");
        return;
    }
    const CUIHelp* context = CUIHelp::GetInstance();
    // Joined, so an installDir without its trailing backslash still names the client.
    const std::wstring target = JoinPathW(context->installDir, context->clientExe);
    shortcutName = ReadStagedSetting(L"InstallerShortcut");
    // For example, a setting "Foo" gives "Foo.lnk", and an empty setting gives the product name
    // followed by ".lnk".
    const std::wstring fileName = (shortcutName.empty() ? std::wstring(kProductName) : shortcutName) + L".lnk";
    for (platform::SpecialFolder folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
        const std::wstring dir = platform::GetSpecialFolder(folder);
        const std::wstring link = dir + L"\\" + fileName;
        // An empty folder path is logged as a failure without any attempt; the logged link then
        // reads a backslash followed by the file name.
        if (dir.empty() || !platform::CreateShellLink(link, target, L"", L"")) {
            REG_LOG(L"CProcessWnd::CreateShortcuts", LogLevel::Error, L"shortcut cannot be written [%ls]", link.c_str());
        }
    }
    // This is reached only after a successful InitializeCom, so each initialisation is paired with
    // exactly one uninitialisation.
    platform::UninitializeCom();
}

bool CopyDatIniToInstallDir(platform::ResourceHandle resource) {
    // The caller supplies the resource; this only writes it into installDir as dat.ini.
    return WriteResourceToFile(CUIHelp::GetInstance()->installDir, L"dat.ini", resource);
}

bool CopyNetLinkToInstallDir() {
    const platform::ResourceHandle resource = platform::FindModuleResource(L"DATA", kNetLinkResourceId);
    // A missing resource gives false without touching the install directory.
    if (resource == nullptr) return false;
    return WriteResourceToFile(CUIHelp::GetInstance()->installDir, L"NetLink.dat", resource);
}
