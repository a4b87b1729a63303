// The road of a fresh install, from the check window to the running client.
#include <filesystem>

#include "InstallerRun.h"
#include "install/Registration.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "support/ProcessList.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using toolkit::ClickResult;

// Returns the bytes of the module's DATA resource with this id, the same embedded data the
// installer writes out, so installed files can be compared with it; an empty string when locking
// the resource gives no data.
std::string ResourceBytes(int id) {
    const auto res = platform::FindModuleResource(L"DATA", id);
    const auto* data = static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res)));
    return data ? std::string(data, platform::SizeofModuleResource(res)) : std::string();
}

// Adds the checks of what a fresh install leaves behind: the run's windows, the registry, the
// installed files, the shortcuts and the requests the service received.
class FreshInstall : public InstallerRun {
protected:
    // Every window of the run carries the installer's title, styles and icon.
    void ExpectInstallerWindows() {
        // The trace names the window's class, so a failed style or icon check points to the window
        // it came from.
        for (const auto& w : session_.backend.Windows()) {
            SCOPED_TRACE(testing::Message() << "window " << WideToUtf8(w.className));
            EXPECT_EQ(w.title, L"Orvane云电脑安装程序");
            // The skinned frame drops the caption bits (0x00C00000) of the style it was given.
            EXPECT_EQ(w.style & ~0x00C00000u, 0x10CE0000u & ~0x00C00000u);
            EXPECT_EQ(w.exStyle, 0x100u);
            EXPECT_EQ(w.iconResource, 101);
            EXPECT_GT(w.iconBytes, 0u);
        }
    }

    // dir ends in a backslash, so file names are appended directly, e.g. kDefaultInstallDir +
    // "ovClient.exe". The vendor values sit under the current user, the uninstall entry under the
    // local machine.
    void ExpectRegistration(const std::wstring& dir) {
        EXPECT_EQ(RegistryValue(false, kVendorKey, L"installDir"), dir);
        EXPECT_EQ(RegistryValue(false, kVendorKey, L"Start"), L"ovClient.exe");
        EXPECT_EQ(RegistryValue(false, kVendorKey, L"Version"), L"1.0.0.0");
        std::wstring installer;
        // The installer runs in-process, so the InstallSource it records is this test binary's own
        // path.
        ASSERT_TRUE(GetModulePathW(installer));
        const std::pair<const wchar_t*, std::wstring> entry[] = {
            {L"DisplayName", L"Orvane云电脑"},
            {L"InstallSource", installer},
            {L"DisplayVersion", L"1.0.0.0"},
            {L"InstallLocation", dir + L"ovClient.exe"},
            {L"ModifyPath", dir + L"Uninstaller.exe"},
            {L"UninstallString", dir + L"Uninstaller.exe"},
            {L"DisplayIcon", dir + L"Uninstaller.exe"},
            {L"Publisher", L"orvane cloud"},
        };
        // The value name is streamed on failure; the two compared strings alone would not say
        // which entry differs.
        for (const auto& [name, value] : entry) {
            EXPECT_EQ(RegistryValue(true, kUninstallKey, name), value) << WideToUtf8(name);
        }
    }

    // The executables must equal the built demo package's and the two data files the embedded
    // resources; tmpClient, where the downloaded package is written, must be gone once unpacking
    // is over.
    void ExpectFiles(const std::wstring& dir) {
        const std::string native = Native(dir);
        EXPECT_EQ(ReadFileBytes(native + "/ovClient.exe"), ReadFileBytes(DemoFile("ovClient.exe")));
        EXPECT_EQ(ReadFileBytes(native + "/Uninstaller.exe"), ReadFileBytes(DemoFile("Uninstaller.exe")));
        EXPECT_EQ(ReadFileBytes(native + "/dat.ini"), ResourceBytes(105));
        EXPECT_EQ(ReadFileBytes(native + "/NetLink.dat"), ResourceBytes(152));
        EXPECT_FALSE(fs::exists(native + "/tmpClient"));
    }

    void ExpectShortcuts(const std::wstring& dir) {
        for (const auto folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
            // The shortcut file is read as text and must hold an Exec= line quoting the client's
            // native path; the whole link is printed on failure.
            const std::string link = ReadFileBytes(Native(platform::GetSpecialFolder(folder) + L"\\Orvane云电脑.lnk"));
            EXPECT_NE(link.find("Exec=\"" + Native(dir + L"ovClient.exe") + "\""), std::string::npos) << link;
        }
    }

    // Exactly one info request, POSTed over HTTPS with the plain body, and four reports must have
    // reached the service.
    void ExpectServiceSaw() {
        int infoRequests = 0, reportRequests = 0;
        for (const auto& r : server_.Requests()) {
            if (r.path == "/pc/UpdateRequest") {
                ++infoRequests;
                EXPECT_EQ(r.scheme, "https");
                EXPECT_EQ(r.method, "POST");
                EXPECT_EQ(r.body, kPlainRequestBody);
            } else if (r.path == "/commonReport/report") {
                ++reportRequests;
            }
        }
        EXPECT_EQ(infoRequests, 1);
        // Accepted reports are those whose sign the service checked: none was refused.
        EXPECT_EQ(Events(), (std::vector<std::string>{"9", "1", "2", "0"}));
        EXPECT_EQ(reportRequests, 4);
    }
};

// Plays a user through the check, options, progress and completion windows, checks what was left
// on disk, in the registry and at the service, then starts the client.
TEST_F(FreshInstall, FromTheCheckToTheRunningClient) {
    StartServer();
    Launch();
    toolkit::HeadlessWindowRecord check, options, progress, complete;
    ASSERT_TRUE(user_.WaitForWindow(L"CheckWndUI", &check));
    const toolkit::UiRect work = session_.backend.GetWorkArea(check.handle);
    // The check window is centred in the work area: a work area 1920 wide starting at 0 gives left
    // = 0 + (1920 - 600) / 2 = 660.
    EXPECT_EQ(check.rect.left, work.left + (work.Width() - 600) / 2);
    EXPECT_EQ(check.rect.top, work.top + (work.Height() - 422) / 2);

    ASSERT_TRUE(user_.WaitForWindow(L"InstallWndUI", &options));
    EXPECT_EQ(options.rect.left, check.rect.left);
    EXPECT_EQ(options.rect.top, check.rect.top);
    // Install stays disabled until the agreement is ticked, which InstallWithTheProposal does
    // before it clicks.
    EXPECT_EQ(user_.Click(L"InstallWndUI", L"install"), ClickResult::Disabled);
    const std::wstring dir = InstallWithTheProposal();
    EXPECT_EQ(dir, kDefaultInstallDir);

    ASSERT_TRUE(user_.WaitForWindow(L"CompleteWndUI", &complete));
    EXPECT_EQ(user_.Control(L"CompleteWndUI", L"note").text, L"安装完成");
    // The progress window is still recorded after completion: at the options window's place, shown
    // once and hidden now.
    const auto shown = session_.backend.FindWindow(L"ProcessWndUI");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->rect.left, options.rect.left);
    EXPECT_EQ(shown->rect.top, options.rect.top);
    EXPECT_TRUE(shown->everShown);
    EXPECT_FALSE(shown->visible);  // hidden behind the completion window
    ExpectFiles(dir);
    ExpectRegistration(dir);
    ExpectShortcuts(dir);
    ExpectServiceSaw();

    // ASSERT stops the test if the click fails, since Finish would otherwise wait out its timeout
    // for a run still sitting in the completion window.
    ASSERT_EQ(user_.Click(L"CompleteWndUI", L"start"), ClickResult::Clicked);
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(ClientStartedFrom(dir)) << testing_support::DescribeProcesses({"ovClient.exe"});
    EXPECT_TRUE(ExitRequests().empty());
    EXPECT_TRUE(user_.MessageBoxes().empty());
    ExpectInstallerWindows();
}

}  // namespace
}  // namespace e2e
