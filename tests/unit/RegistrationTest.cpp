/*
 * Unit tests for the installer's registration step: RegisterInstallation writes a vendor key under
 * the current-user root and an uninstall entry under the local-machine root, CreateShortcuts
 * writes a program-menu link and a desktop link, and two copy functions place embedded resources
 * in the install directory. Each test runs inside a ScopedSystemRoot, so Windows paths map to
 * native files below it and each registry root is a text hive under its registry directory. The
 * fixture resets the UI singleton and sets the install directory and package version before every
 * test. Results are read back through RegistryKey or as raw hive text.
 */
#include "install/Registration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "support/FileUtil.h"
#include "support/LogCapture.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;
using ::testing::HasSubstr;

// The trailing backslash matters: expected paths such as ZeruvoRedur\\ovClient.exe are this text
// with a file name appended.
constexpr wchar_t kInstallDir[] = L"C:\\Program Files\\ZeruvoRedur\\";

class RegistrationTest : public ::testing::Test {
protected:
    // CUIHelp is a shared singleton, so it is reset before its fields are set; otherwise
    // installDir or clientExe set by one test would reach the next. The install directory is
    // created so later copies into it have a place to land.
    void SetUp() override {
        CUIHelp::ResetForTesting();
        CUIHelp::GetInstance()->installDir = kInstallDir;
        HttpInstallInfo::Instance()->package.version = L"2.0.0.1";
        fs::create_directories(root_.Native(kInstallDir));
    }

    // The staged settings file, in code page 936 as the installer writes it.
    void StageDatIni(const std::wstring& displayName, const std::wstring& shortcut) const {
        // The shortcut line has spaces around '=' and the display-name line has none, so the
        // reader must accept both forms. An empty displayName leaves "DisPlayName=" with nothing
        // after it, which the second case of DisplayNameFromTheStagedSettings expects to fall back
        // to the built-in name.
        const std::wstring text = L"\r\n[Installer]\r\n#快捷方式名称\r\nInstallerShortcut = " + shortcut +
                                  L"\r\nDisPlayName=" + displayName + L"\r\n";
        WriteFileBytes(root_.Native(platform::GetTempDirectory() + L"dat.ini"), WideToChs(text));
    }

    // Yields "<missing>" instead of an empty string when the key cannot be opened, so an absent
    // key stays distinguishable from an empty stored value.
    std::wstring Value(RegistryRoot root, const wchar_t* key, const wchar_t* name) const {
        platform::RegistryKey k;
        std::wstring value = L"<missing>";
        if (k.Open(root, key) == platform::kRegistrySuccess) k.QueryString(name, &value);
        return value;
    }
    // The raw bytes are returned, so assertions see doubled backslashes and CRLF line breaks
    // exactly as stored.
    std::string Hive(const char* file) const { return ReadFileBytes(root_.path() + "/registry/" + file); }

    ScopedSystemRoot root_;
};

// The values must appear together under each key and in exactly this order. InstallSource is the
// running module's own path, which is only known at run time and so is escaped here before being
// spliced into the expectation.
TEST_F(RegistrationTest, WritesTheVendorKeyAndTheUninstallEntryInOrder) {
    ASSERT_EQ(RegistrationResult::Written, RegisterInstallation());

    EXPECT_THAT(Hive("HKCU.reg"),
                HasSubstr("[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
                          "\"installDir\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\\"\r\n"
                          "\"Start\"=\"ovClient.exe\"\r\n"
                          "\"Version\"=\"2.0.0.1\"\r\n"));
    std::wstring installer;
    ASSERT_TRUE(GetModulePathW(installer));
    std::string escapedInstaller;  // the export format doubles every backslash
    // For example, C:\a\b.exe becomes C:\\a\\b.exe.
    for (char c : WideToUtf8(installer)) escapedInstaller += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_THAT(Hive("HKLM.reg"),
                HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                          "{4B8F2E61-D07A-4C95-A3E2-61F9B0C8D574}]\r\n"
                          "\"DisplayName\"=\"Orvane云电脑\"\r\n"
                          "\"InstallSource\"=\"" + escapedInstaller + "\"\r\n"
                          "\"DisplayVersion\"=\"2.0.0.1\"\r\n"
                          "\"InstallLocation\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\ovClient.exe\"\r\n"
                          "\"ModifyPath\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\Uninstaller.exe\"\r\n"
                          "\"UninstallString\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\Uninstaller.exe\"\r\n"
                          "\"DisplayIcon\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\Uninstaller.exe\"\r\n"
                          "\"Publisher\"=\"orvane cloud\"\r\n"));
}

// Each iteration restages dat.ini, replacing the previous case's file. The empty name must give
// the built-in name rather than an empty DisplayName.
TEST_F(RegistrationTest, DisplayNameFromTheStagedSettings) {
    struct Case {
        std::wstring displayName;
        std::wstring expected;
    } cases[] = {{L"测试", L"测试"}, {L"", L"Orvane云电脑"}};
    for (const Case& c : cases) {
        StageDatIni(c.displayName, L"");
        ASSERT_EQ(RegistrationResult::Written, RegisterInstallation());
        EXPECT_EQ(c.expected, Value(RegistryRoot::LocalMachine, kUninstallKey, L"DisplayName"));
    }
}

TEST_F(RegistrationTest, UpgradeChangesOnlyTheVersions) {
    ASSERT_EQ(RegistrationResult::Written, RegisterInstallation());
    const std::string before = Hive("HKLM.reg");
    HttpInstallInfo::Instance()->package.version = L"2.0.0.10";
    ASSERT_EQ(RegistrationResult::Written, RegisterInstallation());
    EXPECT_EQ(L"2.0.0.10", Value(RegistryRoot::CurrentUser, kVendorKey, L"Version"));
    EXPECT_EQ(L"2.0.0.10", Value(RegistryRoot::LocalMachine, kUninstallKey, L"DisplayVersion"));
    std::string after = Hive("HKLM.reg");
    after.replace(after.find("2.0.0.10"), 8, "2.0.0.1");
    EXPECT_EQ(before, after);
}

// A store that cannot be written (no rights, a full disk, a directory in place of the
// hive file) is a failure of its part, never a silent success.
TEST_F(RegistrationTest, RootsThatCannotBeWritten) {
    struct Case {
        const char* blockedHive;
        RegistrationResult expected;
        const wchar_t* vendorVersion;
        const wchar_t* uninstallVersion;
    } cases[] = {
        {"HKLM.reg", RegistrationResult::UninstallEntryFailed, L"2.0.0.1", L"<missing>"},
        {"HKCU.reg", RegistrationResult::VendorKeyFailed, L"<missing>", L"<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockedHive);
        // Each case starts from an empty registry directory. A directory with the hive's file name
        // then makes only that one root unwritable.
        fs::remove_all(root_.path() + "/registry");
        fs::create_directories(root_.path() + "/registry/" + c.blockedHive);
        EXPECT_EQ(c.expected, RegisterInstallation());
        EXPECT_EQ(c.vendorVersion, Value(RegistryRoot::CurrentUser, kVendorKey, L"Version"));
        EXPECT_EQ(c.uninstallVersion, Value(RegistryRoot::LocalMachine, kUninstallKey, L"DisplayVersion"));
    }
}

// Link reads the raw bytes of a shortcut file in a special folder, mapped under the test root.
class ShortcutTest : public RegistrationTest {
protected:
    std::string Link(platform::SpecialFolder folder, const std::wstring& name) const {
        return ReadFileBytes(root_.Native(platform::GetSpecialFolder(folder) + L"\\" + name));
    }
};

// shortcutName starts as "stale" to show that CreateShortcuts overwrites it with an empty string
// when no shortcut name is staged. In that case the default link name is used.
TEST_F(ShortcutTest, BothLinksPointAtTheClient) {
    // With or without the trailing backslash (a registry value written by hand), the
    // target is the client file itself.
    for (const wchar_t* installDir : {L"C:\\Program Files\\ZeruvoRedur\\", L"C:\\Program Files\\ZeruvoRedur"}) {
        SCOPED_TRACE(WideToUtf8(installDir));
        CUIHelp::GetInstance()->installDir = installDir;
        CUIHelp::GetInstance()->clientExe = L"ovClient.exe";
        std::wstring shortcutName = L"stale";
        CreateShortcuts(shortcutName);
        EXPECT_EQ(L"", shortcutName);
        // The expected target is built from the backslash form in both iterations, so a directory
        // without a trailing separator must not produce ZeruvoRedurovClient.exe.
        const std::string target = root_.Native(L"C:\\Program Files\\ZeruvoRedur\\ovClient.exe");
        for (auto folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
            const std::string link = Link(folder, L"Orvane云电脑.lnk");
            EXPECT_THAT(link, HasSubstr("Type=Application"));
            EXPECT_THAT(link, HasSubstr("Exec=\"" + target + "\""));
        }
    }
}

// A directory in place of the desktop link makes only that write fail. The program-menu link must
// still be written, and exactly one error line naming the desktop path must be logged.
TEST_F(ShortcutTest, ALinkThatCannotBeWrittenIsLoggedAndTheOtherStillMade) {
    testing_support::LogCapture log(root_);
    const std::wstring desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    fs::create_directories(root_.Native(desktop + L"\\Orvane云电脑.lnk"));
    std::wstring shortcutName;
    CreateShortcuts(shortcutName);
    EXPECT_THAT(Link(platform::SpecialFolder::Programs, L"Orvane云电脑.lnk"), HasSubstr("Type=Application"));
    EXPECT_EQ(1u, log.Count(L"|[Error]|shortcut cannot be written [" + desktop + L"\\Orvane云电脑.lnk]"))
        << log.Text();
}

// The staged InstallerShortcut value "Cloud" names both links and is returned through
// shortcutName. The existing desktop Cloud.lnk is overwritten with the current client target, and
// no default-named desktop link is created. The native paths use forward slashes, hence
// "ZeruvoRedur/other.exe".
TEST_F(ShortcutTest, NameFromTheSettingReplacesAnExistingLink) {
    StageDatIni(L"", L"Cloud");
    const std::wstring desktopLink = platform::GetSpecialFolder(platform::SpecialFolder::Desktop) + L"\\Cloud.lnk";
    WriteFileBytes(root_.Native(desktopLink), "an old link");
    CUIHelp::GetInstance()->clientExe = L"other.exe";
    std::wstring shortcutName;
    CreateShortcuts(shortcutName);
    EXPECT_EQ(L"Cloud", shortcutName);
    EXPECT_THAT(Link(platform::SpecialFolder::Desktop, L"Cloud.lnk"), HasSubstr("ZeruvoRedur/other.exe"));
    EXPECT_THAT(Link(platform::SpecialFolder::Programs, L"Cloud.lnk"), HasSubstr("ZeruvoRedur/other.exe"));
    EXPECT_FALSE(IsFile(platform::GetSpecialFolder(platform::SpecialFolder::Desktop) + L"\\Orvane云电脑.lnk"));
}

// Finds, loads and locks the DATA resource with this id in the running module, then copies as many
// bytes as the resource's reported size.
std::string ResourceBytes(int id) {
    const platform::ResourceHandle res = platform::FindModuleResource(L"DATA", id);
    const auto* bytes = static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res)));
    return std::string(bytes, platform::SizeofModuleResource(res));
}

TEST_F(RegistrationTest, ConfigurationFilesAreTheResourcesByteForByte) {
    // The stale file of 5000 bytes is given any length the resource does not match, so only a copy
    // that fully replaces the file can compare equal. A leftover tail or an untouched file would
    // fail the check.
    WriteFileBytes(root_.Native(std::wstring(kInstallDir) + L"dat.ini"), std::string(5000, 'x'));
    ASSERT_TRUE(CopyDatIniToInstallDir(platform::FindModuleResource(L"DATA", 105)));
    ASSERT_TRUE(CopyNetLinkToInstallDir());
    EXPECT_EQ(ResourceBytes(105), ReadFileBytes(root_.Native(std::wstring(kInstallDir) + L"dat.ini")));
    EXPECT_EQ(ResourceBytes(152), ReadFileBytes(root_.Native(std::wstring(kInstallDir) + L"NetLink.dat")));
}

// A read-only NetLink.dat makes the copy report failure and leaves its content as it was. A null
// resource handle also makes the dat.ini copy report failure.
TEST_F(RegistrationTest, ReadOnlyConfigurationFileStays) {
    const std::wstring netLink = std::wstring(kInstallDir) + L"NetLink.dat";
    WriteFileBytes(root_.Native(netLink), "old");
    ASSERT_TRUE(platform::SetAttributes(netLink, platform::kAttrReadOnly));
    EXPECT_FALSE(CopyNetLinkToInstallDir());
    EXPECT_EQ("old", ReadFileBytes(root_.Native(netLink)));
    EXPECT_FALSE(CopyDatIniToInstallDir(nullptr));
}

}  // namespace
