// Runs that end early: the service cannot be asked or offers nothing, the package is
// corrupt or cannot be unpacked.
#include <filesystem>

#include "InstallerRun.h"
#include "orvane/BuildConfig.h"
#include "support/CaseName.h"
#include "support/TextUtil.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using platform::DialogResult;
using toolkit::ClickResult;

// One row for each standalone-offer run; name becomes the suffix of the generated test name.
struct OfferCase {
    const char* name;
    bool serverRuns;            // without a server the request fails
    const char* fault;          // of the running server; empty: none
    DialogResult answer;
    const wchar_t* text;
};

class StandaloneOffer : public InstallerRun, public testing::WithParamInterface<OfferCase> {};

TEST_P(StandaloneOffer, OkOpensTheStandalonePackageCancelNothing) {
    const OfferCase& c = GetParam();
    // Rows without a server never start one, so the installer's request to the service fails.
    if (c.serverRuns) StartServer(*c.fault ? std::vector<std::string>{"--fault", c.fault} : std::vector<std::string>{});
    Launch();
    // The run shows exactly one OK/Cancel box. OK must open the standalone package once, and
    // Cancel must open nothing.
    ASSERT_TRUE(user_.AnswerMessageBox(c.answer));
    EXPECT_EQ(Finish(), 0);

    const auto boxes = user_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, c.text);
    EXPECT_EQ(boxes[0].request.caption, L"错误提示");
    EXPECT_EQ(boxes[0].request.buttons, platform::DialogButtons::OkCancel);
    EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::None);
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    if (c.answer == DialogResult::Ok) {
        ASSERT_EQ(opens.size(), 1u);
        // The package address is built from the build-time download host plus a fixed path, with
        // show value 5 and no parameters.
        EXPECT_EQ(opens[0].target, L"https://" + Utf8ToWide(ORVANE_DOWNLOAD_HOST) + L"/person/cloud_pc.7z");
        EXPECT_EQ(opens[0].parameters, L"");
        EXPECT_EQ(opens[0].show, 5);
    } else {
        EXPECT_TRUE(opens.empty());
    }
    // Neither the install window nor the prompt window may ever appear once the offer has been
    // shown.
    EXPECT_FALSE(AnyWindowEver(L"InstallWndUI"));
    EXPECT_FALSE(AnyWindowEver(L"StartUpdateWndUI"));
}

// The name lambda turns each row's name into the test name, e.g. SizeZeroCancel.
INSTANTIATE_TEST_SUITE_P(
    Runs, StandaloneOffer,
    testing::Values(OfferCase{"NetworkErrorOk", false, "", DialogResult::Ok, L"网络请求错误，切换绿色包下载"},
                    OfferCase{"NetworkErrorCancel", false, "", DialogResult::Cancel, L"网络请求错误，切换绿色包下载"},
                    OfferCase{"SizeZeroOk", true, "size-zero", DialogResult::Ok, L"电脑环境检测错误，切换绿色包下载"},
                    OfferCase{"SizeZeroCancel", true, "size-zero", DialogResult::Cancel,
                              L"电脑环境检测错误，切换绿色包下载"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A fresh install up to the job, which fails with an error box that the user confirms.
class FailedJob : public InstallerRun {
protected:
    // The caller must start the server first, with whatever fault or package the failure needs.
    // The run must then show exactly one error box and no completion window.
    void InstallUntilTheErrorBox(const wchar_t* text) {
        Launch();
        InstallWithTheProposal();
        ASSERT_TRUE(user_.AnswerMessageBox(DialogResult::Ok));
        EXPECT_EQ(Finish(), 0);
        const auto boxes = user_.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, text);
        EXPECT_EQ(boxes[0].request.caption, L"错误");
        EXPECT_EQ(boxes[0].request.icon, platform::DialogIcon::Error);
        EXPECT_FALSE(AnyWindowEver(L"CompleteWndUI"));
        EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());  // no client started
    }
};

TEST_F(FailedJob, CrcMismatchKeepsThePackage) {
    StartServer({"--fault", "wrong-crc"});
    InstallUntilTheErrorBox(L"client校验crc失败");
    EXPECT_EQ(Events(), (std::vector<std::string>{"9", "1", "2", "6"}));
    EXPECT_TRUE(fs::is_regular_file(Native(kDefaultInstallDir) + "/tmpClient"));
    EXPECT_FALSE(fs::exists(Native(kDefaultInstallDir) + "/ovClient.exe"));
}

TEST_F(FailedJob, PackageThatCannotBeUnpackedEndsWithoutCompletion) {
    // A 200 KiB test file that is not a 7z archive is served as the package. The events stop after
    // the third entry.
    const std::string notAnArchive = root_.path() + "/not-7z.bin";
    testing_support::WriteTestPackage(notAnArchive, 200 * 1024);
    StartServer({}, notAnArchive);
    InstallUntilTheErrorBox(L"解压客户端失败");
    EXPECT_EQ(Events(), (std::vector<std::string>{"9", "1", "2"}));
    EXPECT_FALSE(fs::exists(Native(kDefaultInstallDir) + "/ovClient.exe"));
}

}  // namespace
}  // namespace e2e
