// The demo uninstaller shipped in the client package. Started by the installer with the
// argument "callbyinstall", it removes what the installation made: the shortcuts, the
// vendor key, the uninstall entry and the installed files, then the directory it lies in
// when nothing else is left there (a user's own files are never touched). It records every
// step in "Uninstaller.log" in the user's temporary directory.
#include <cstdio>
#include <string>
#include <vector>

#include "comm/ChannelSettings.h"
#include "install/Registration.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace {

constexpr wchar_t kDefaultShortcut[] = L"Orvane云电脑";

class Record {
public:
    void Step(const std::wstring& what, bool ok) { Step(what, ok ? "done" : "failed"); }
    void Step(const std::wstring& what, const char* outcome) {
        text_ += WideToUtf8(what) + ": " + outcome + "\n";
    }
    bool Save() const {
        platform::File file = platform::File::Open(platform::GetTempDirectory() + L"Uninstaller.log",
                                                   platform::FileAccess::Write, platform::FileShare::Read,
                                                   platform::FileCreate::CreateAlways);
        return file.IsOpen() && file.Write(text_.data(), text_.size());
    }

private:
    std::string text_;
};

// The shortcut name the installer used: the installed settings file says it, as the
// installer's own copy did.
std::wstring ShortcutFileName(const std::wstring& installDir) {
    const std::wstring name = ReadInstallerSetting(JoinPathW(installDir, L"dat.ini"), L"InstallerShortcut");
    return (name.empty() ? std::wstring(kDefaultShortcut) : name) + L".lnk";
}

void RemoveShortcuts(const std::wstring& installDir, Record& record) {
    const std::wstring fileName = ShortcutFileName(installDir);
    for (platform::SpecialFolder folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
        const std::wstring link = JoinPathW(platform::GetSpecialFolder(folder), fileName);
        if (IsFile(link)) record.Step(L"remove shortcut " + link, platform::DeleteFileAt(link));
    }
}

void RemoveKey(platform::RegistryRoot root, const wchar_t* rootName, const wchar_t* key, Record& record) {
    const int32_t result = platform::DeleteRegistryTree(root, key);
    record.Step(L"remove key " + std::wstring(rootName) + L"\\" + key,
                result == platform::kRegistrySuccess    ? "done"
                : result == platform::kRegistryNotFound ? "not present"
                                                        : "failed");
}

// What an installation puts into its directory: the package's items (the build names
// them), the installer's configuration copies and the client's own start record.
std::vector<std::wstring> InstalledFiles() {
    std::vector<std::wstring> files = SplitW(NarrowToWide(ORVANE_DEMO_PACKAGE_FILES), L"|");
    for (const wchar_t* file : {L"dat.ini", L"NetLink.dat", L"ovClient.started"}) files.push_back(file);
    return files;
}

void RemoveFiles(const std::wstring& installDir, Record& record) {
    for (const std::wstring& name : InstalledFiles()) {
        const std::wstring path = JoinPathW(installDir, name);
        if (!IsFile(path)) continue;
        // A read-only item of the package is still ours to remove.
        platform::SetAttributes(path, platform::kAttrNormal);
        record.Step(L"remove file " + path, platform::DeleteFileAt(path));
    }
    if (platform::RemoveEmptyDirectory(installDir)) {
        record.Step(L"remove directory " + installDir, true);
    } else {
        record.Step(L"remove directory " + installDir, "kept, not empty");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) != "callbyinstall") {
        std::fprintf(stderr, "usage: Uninstaller.exe callbyinstall\n");
        return 2;
    }
    const std::wstring installDir = ParentPathW(platform::GetModuleFileName());
    if (installDir.empty()) return 1;
    Record record;
    record.Step(L"uninstall " + installDir, true);
    RemoveShortcuts(installDir, record);
    RemoveKey(platform::RegistryRoot::CurrentUser, L"HKEY_CURRENT_USER", kVendorKey, record);
    RemoveKey(platform::RegistryRoot::LocalMachine, L"HKEY_LOCAL_MACHINE", kUninstallKey, record);
    RemoveFiles(installDir, record);
    return record.Save() ? 0 : 1;
}
