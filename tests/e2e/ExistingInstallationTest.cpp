// Runs on a machine where the client is installed: upgrade, start, repair, uninstall.
#include <filesystem>

#include "InstallerRun.h"
#include "install/Registration.h"
#include "platform/Paths.h"
#include "support/ProcessList.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
#include "support/TextUtil.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using toolkit::ClickResult;

// Ends with a backslash, so the tests append file names directly, as in the uninstaller path
// checked below.
constexpr wchar_t kInstalledDir[] = L"C:\\Orvane\\";

// AnswerPrompt must run before CompleteInstallation, because promptAt_ carries the prompt's
// rectangle from the first to the second.
class ExistingInstallation : public InstallerRun {
protected:
    // The prompt shows text and button caption; the button is clicked.
    void AnswerPrompt(const std::wstring& text, const std::wstring& caption) {
        toolkit::HeadlessWindowRecord prompt;
        ASSERT_TRUE(user_.WaitForWindow(L"StartUpdateWndUI", &prompt));
        EXPECT_EQ(user_.Control(L"StartUpdateWndUI", L"text").text, text);
        EXPECT_EQ(user_.Control(L"StartUpdateWndUI", L"button").text, caption);
        promptAt_ = prompt.rect;
        // Every check window on record must share the prompt's top-left corner: the prompt is
        // expected to take the check window's place.
        for (const auto& w : session_.backend.Windows()) {
            if (w.className != L"CheckWndUI") continue;
            EXPECT_EQ(prompt.rect.left, w.rect.left) << "not where the check window stood";
            EXPECT_EQ(prompt.rect.top, w.rect.top);
        }
        // A failed ASSERT in this helper returns only from the helper, so the calling test goes on
        // and reports its later checks as well.
        ASSERT_EQ(user_.Click(L"StartUpdateWndUI", L"button"), ClickResult::Clicked);
    }

    // The progress window opens where the prompt stood; the completion window's button
    // ends the run with the client started from dir.
    void CompleteInstallation(const std::wstring& dir) {
        ASSERT_TRUE(user_.WaitForWindow(L"CompleteWndUI"));
        // The progress window is looked up only after the completion window has shown, and it must
        // have opened at the prompt's position.
        const auto progress = session_.backend.FindWindow(L"ProcessWndUI");
        ASSERT_TRUE(progress.has_value());
        EXPECT_EQ(progress->rect.left, promptAt_.left);
        EXPECT_EQ(progress->rect.top, promptAt_.top);
        ASSERT_EQ(user_.Click(L"CompleteWndUI", L"start"), ClickResult::Clicked);
        EXPECT_EQ(Finish(), 0);
        EXPECT_TRUE(ClientStartedFrom(dir)) << testing_support::DescribeProcesses({"ovClient.exe"});
        EXPECT_EQ(Events(), (std::vector<std::string>{"9", "1", "2", "0"}));
        EXPECT_EQ(RegistryValue(false, kVendorKey, L"Version"), L"1.0.0.0");
        EXPECT_EQ(RegistryValue(true, kUninstallKey, L"DisplayVersion"), L"1.0.0.0");
    }

    toolkit::UiRect promptAt_;
};

TEST_F(ExistingInstallation, OtherVersionIsUpgraded) {
    PlaceInstallation(kInstalledDir, L"0.9.0.0");
    // The installed client is given distinct content, so matching the demo file afterwards proves
    // it was replaced.
    testing_support::WriteFileBytes(Native(kInstalledDir) + "/ovClient.exe", "the old client");
    StartServer();
    Launch();
    AnswerPrompt(L"云电脑需要升级", L"升级");
    CompleteInstallation(kInstalledDir);
    EXPECT_EQ(ReadFileBytes(Native(kInstalledDir) + "/ovClient.exe"), ReadFileBytes(DemoFile("ovClient.exe")));
    EXPECT_EQ(RegistryValue(false, kVendorKey, L"installDir"), kInstalledDir);
}

TEST_F(ExistingInstallation, RepairRestoresTheFiles) {
    // Same version, but with the repair argument: the removed uninstaller must come back from the
    // package.
    PlaceInstallation(kInstalledDir, L"1.0.0.0");
    fs::remove(Native(kInstalledDir) + "/Uninstaller.exe");
    StartServer();
    Launch("repair");
    AnswerPrompt(L"Orvane云电脑修复", L"修复");
    CompleteInstallation(kInstalledDir);
    EXPECT_EQ(ReadFileBytes(Native(kInstalledDir) + "/Uninstaller.exe"), ReadFileBytes(DemoFile("Uninstaller.exe")));
}

// The registry's install directory has no trailing backslash: the client still starts.
TEST_F(ExistingInstallation, SameVersionOffersToStartTheClient) {
    const std::wstring dir = L"C:\\Orvane";
    PlaceInstallation(dir, L"1.0.0.0");
    StartServer();
    Launch();
    AnswerPrompt(L"已安装最新版", L"立即启动");
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(ClientStartedFrom(dir)) << testing_support::DescribeProcesses({"ovClient.exe"});
    // The run that only starts the client still leaves NetLink.dat in the installed directory.
    EXPECT_TRUE(fs::exists(Native(dir) + "/NetLink.dat"));
    EXPECT_FALSE(AnyWindowEver(L"ProcessWndUI"));
    // Only the first event is sent; no download or unpacking takes place.
    EXPECT_EQ(Events(), (std::vector<std::string>{"9"}));
}

TEST_F(ExistingInstallation, UninstallEndsTheClientAndHandsOver) {
    PlaceInstallation(kInstalledDir, L"1.0.0.0");
    const std::string clientPath = Native(kInstalledDir) + "/ovClient.exe";
    // The client is already running from the installed directory, so the uninstall run has to end
    // it before handing over.
    testing_support::RunningProgram client(clientPath, {clientPath});
    ASSERT_TRUE(client.WaitUntilStarted(10000));
    StartServer();
    Launch("uninstall");
    AnswerPrompt(L"Orvane云电脑卸载", L"卸载");
    EXPECT_EQ(Finish(), 0) << testing_support::DescribeProcesses({"ovClient.exe"});
    EXPECT_EQ(client.Wait(10000), 128 + 9);

    // The handover is exactly one shell open of the installed Uninstaller.exe with the argument
    // callbyinstall and a show value of 0.
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, std::wstring(kInstalledDir) + L"Uninstaller.exe");
    EXPECT_EQ(opens[0].parameters, L"callbyinstall");
    EXPECT_EQ(opens[0].show, 0);
    EXPECT_FALSE(AnyWindowEver(L"ProcessWndUI"));
    // The package's uninstaller ran: it leaves its record and takes the installation away.
    ASSERT_TRUE(testing_support::WaitForFile(Native(platform::GetTempDirectory() + L"Uninstaller.log"), 60000));
    EXPECT_FALSE(fs::exists(clientPath));
    EXPECT_EQ(RegistryValue(false, kVendorKey, L"installDir"), L"");
}

TEST_F(ExistingInstallation, UninstallWithoutUninstallerSaysSo) {
    PlaceInstallation(kInstalledDir, L"1.0.0.0");
    fs::remove(Native(kInstalledDir) + "/Uninstaller.exe");
    StartServer();
    // The capitalised argument still leads to the uninstall prompt, so the argument is matched
    // without regard to case.
    Launch("Uninstall");
    AnswerPrompt(L"Orvane云电脑卸载", L"卸载");
    ASSERT_TRUE(user_.AnswerMessageBox(platform::DialogResult::Ok));
    EXPECT_EQ(Finish(), 0);
    const auto boxes = user_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"没有找到卸载程序，请手动删除");
    EXPECT_EQ(boxes[0].request.caption, L"错误提示");
    EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::Error);
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
    // No uninstaller ran, so the registered directory remains.
    EXPECT_EQ(RegistryValue(false, kVendorKey, L"installDir"), kInstalledDir);  // nothing removed
}

}  // namespace
}  // namespace e2e
