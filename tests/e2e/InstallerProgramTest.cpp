// OrvaneInstaller as a program on a machine without a display: what it says while it runs
// headless, what it records, and what it keeps off the terminal.
#include <filesystem>
#include <string>

#include "InstallerRun.h"
#include "platform/Paths.h"
#include "support/CapturedRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kInstaller = ORVANE_BINARY_DIR "/bin/OrvaneInstaller";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(InstallerRun, ProgramHelpIsAUsageAndStartsNothing) {
    StartServer();
    const testing_support::CapturedRun run = testing_support::RunCaptured({kInstaller, "--help"}, root_.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* part : {"usage: OrvaneInstaller [repair|uninstall]", "--verbose", "dialogs.log", "ORVANE_ROOT",
                             "Installer<YYYYMMDD>.log", "Ctrl-C", "Exit code"}) {
        EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
    }
    EXPECT_FALSE(fs::exists(Native(platform::GetTempDirectory() + L"dat.ini"))) << "nothing was staged";
    EXPECT_TRUE(server_.Requests().empty()) << "nothing was asked";
}

// A fresh install stops in the install options window, which nobody can answer: the program
// says so and how to stop it, and the day log's lines stay in the day log.
TEST_F(InstallerRun, ProgramSaysWhichWindowWaitsAndHowToStop) {
    StartServer();
    // Killed while it waits in the install options window.
    const testing_support::CapturedRun run = testing_support::RunCaptured({kInstaller}, root_.path(), 12000);
    EXPECT_EQ(run.exitCode, -1) << run.err;
    for (const char* part : {"OrvaneInstaller: checking the environment",
                             "OrvaneInstaller: the install options window waits for a person", "Ctrl-C", "kill "}) {
        EXPECT_TRUE(Contains(run.err, part)) << part << "\n" << run.err;
    }
    EXPECT_FALSE(Contains(run.out, "|[Info]|")) << run.out;
    EXPECT_FALSE(Contains(run.err, "|[Info]|")) << run.err;
}

// Without the service the network-error box comes; nobody answers it, it takes Cancel and
// is recorded. --verbose puts the day log's lines on standard output.
TEST_F(InstallerRun, ProgramRecordsTheBoxesItAnswers) {
    const testing_support::CapturedRun run =
        testing_support::RunCaptured({kInstaller, "--verbose", "repair"}, root_.path(), 60000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFileBytes(root_.path() + "/dialogs.log"),
              "错误提示\t网络请求错误，切换绿色包下载\tCancel\n");
    EXPECT_TRUE(Contains(run.err, "OrvaneInstaller: message box \"错误提示: 网络请求错误，切换绿色包下载\"; nobody can "
                                  "answer it, it takes Cancel in 10 s"))
        << run.err;
    EXPECT_TRUE(Contains(run.out, " Get /pc/UpdateRequest Failed")) << run.out;
    EXPECT_FALSE(Contains(testing_support::ReadFileBytes(root_.path() + "/shell.log"), "cloud_pc.7z"));
}

}  // namespace
}  // namespace e2e
