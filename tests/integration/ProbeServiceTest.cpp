// The whole check against the development server: the install-info request, the
// registry of the test's own system root and the check window running the real probe.
#include <filesystem>
#include <string>
#include <vector>

#include "CommFixture.h"
#include "app/UIHelp.h"
#include "check/CheckWnd.h"
#include "check/InstallProbe.h"
#include "platform/Registry.h"
#include "support/ModalWindow.h"
#include "support/TextUtil.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

class ProbeService : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        // A skip in CommFixture::SetUp only returns from that function, so this check keeps the
        // rest of the setup from running in a skipped test.
        if (IsSkipped()) return;
        // CUIHelp is read through GetInstance, so it is reset here to keep one test's stored
        // results from reaching the next.
        CUIHelp::ResetForTesting();
        StageStartupFiles();
    }

    // A complete earlier installation of the given version.
    void Install(const std::wstring& version) {
        // Writes installDir, Start and Version under the vendor key of CurrentUser. It also
        // creates the client file, because the probe's view of an installation covers both.
        platform::RegistryKey key;
        ASSERT_EQ(platform::kRegistrySuccess, key.Create(platform::RegistryRoot::CurrentUser, kVendorKey));
        ASSERT_EQ(platform::kRegistrySuccess, key.SetString(L"installDir", L"C:\\Apps\\Orvane\\"));
        ASSERT_EQ(platform::kRegistrySuccess, key.SetString(L"Start", L"ovClient.exe"));
        ASSERT_EQ(platform::kRegistrySuccess, key.SetString(L"Version", version));
        // root_.Native maps the Windows-style path into the test's own system root.
        const std::string client = root_.Native(L"C:\\Apps\\Orvane\\ovClient.exe");
        std::filesystem::create_directories(std::filesystem::path(client).parent_path());
        testing_support::WriteFileBytes(client, "client");
    }
};

struct ServiceCase {
    const char* name;
    // Each fault becomes a "--fault <name>" pair on the development server's command line.
    std::vector<std::string> faults;  // empty: a normal answer for version 3.2.1.0
    bool serverRuns;
    const wchar_t* installedVersion;  // nullptr: nothing installed
    _CHECKTYPE expected;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

class ProbeAnswers : public ProbeService, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ProbeAnswers, DecideTheCode) {
    const ServiceCase& c = GetParam();
    if (c.installedVersion) Install(c.installedVersion);
    if (c.serverRuns) {
        std::vector<std::string> args;
        for (const std::string& fault : c.faults) args.insert(args.end(), {"--fault", fault});
        StartServer(args);
    }
    std::string commandLine;
    // commandLine is passed by reference and starts empty. The fixture's log is printed when the
    // code differs from the expected one.
    EXPECT_EQ(c.expected, ProbeInstallType(commandLine)) << log_.Text();
}

const ServiceCase kServiceCases[] = {
    {"FreshMachine", {}, true, nullptr, CHECK_INSTALL},
    {"SameVersionInstalled", {}, true, L"3.2.1.0", CHECK_START},
    {"OtherVersionInstalled", {}, true, L"3.2.1", CHECK_UPGRADE},
    {"HttpsRefusedHttpAnswers", {"https-refused"}, true, L"3.2.1.0", CHECK_START},
    {"SizeZero", {"size-zero"}, true, L"3.2.1.0", CHECK_ENV_ERROR},
    {"NotSuccess", {"not-success"}, true, L"3.2.1.0", CHECK_NET_ERROR},
    {"StateZero", {"state-zero"}, true, nullptr, CHECK_NET_ERROR},
    {"SizeNotANumber", {"size-nan"}, true, L"3.2.1.0", CHECK_NET_ERROR},
    {"NotJson", {"not-json"}, true, nullptr, CHECK_NET_ERROR},
    {"NoServer", {}, false, L"3.2.1.0", CHECK_NET_ERROR},
};

// Each instantiated test takes its name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ProbeAnswers, ::testing::ValuesIn(kServiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeService, TheCheckWindowStoresTheRealResultAndCloses) {
    Install(L"1.0.0.0");
    StartServer();
    toolkit::HeadlessSession session;
    // The window runs modally with commandLine set to "Uninstall". Afterwards it is expected to
    // hold "uninstall" and to have stored CHECK_UNINSTALL.
    testing_support::ModalWindow<CCheckWnd> run(std::make_unique<CCheckWnd>(),
                                                [](CCheckWnd& w) { w.commandLine = "Uninstall"; });
    ASSERT_TRUE(session.user.WaitForWindow(L"CheckWndUI"));
    // The rectangle is read while the window is still open, so it can be compared with the
    // windowRect stored once the window closes.
    const toolkit::UiRect rect = session.backend.FindWindow(L"CheckWndUI")->rect;
    EXPECT_EQ(1, run.Join());

    const CUIHelp* context = CUIHelp::GetInstance();
    EXPECT_EQ(CHECK_UNINSTALL, context->installType);
    EXPECT_EQ(L"C:\\Apps\\Orvane\\", context->installDir);
    EXPECT_EQ(L"ovClient.exe", context->clientExe);
    EXPECT_EQ(rect.left, context->windowRect.left);
    EXPECT_EQ(rect.top, context->windowRect.top);
    EXPECT_EQ("uninstall", run.window().commandLine);
    // At least one request must have reached the server, which shows the real probe ran rather
    // than a stored result.
    EXPECT_FALSE(server_.Requests().empty());
}

}  // namespace
