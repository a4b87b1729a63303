// orvane-setup as a script would run it: a process of its own, against the development
// server in the test's private network, in the test's own system root.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "check/InstallProbe.h"
#include "install/Registration.h"
#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/CapturedRun.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/FileSizeLimit.h"
#include "support/NetNamespace.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CapturedRun;

// The setup binary and the demo package the development server serves, both taken from the build
// tree.
const std::string kSetup = ORVANE_BINARY_DIR "/bin/orvane-setup";
const std::string kPackage = ORVANE_BINARY_DIR "/demo/cloud_pc.7z";

// One run's outcome; json is the parsed standard output, null when that was not a JSON document.
struct SetupRun {
    int code = -1;
    std::string out;  // with --json: the object alone
    std::string err;  // what a person reads, and the failures
    Json::Value json;
};

// Returns a null value on any parse error, so a run without --json gives a json whose lookups all
// yield null and whose isObject is false.
Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(builder, in, &value, &errors)) return Json::Value();
    return value;
}

// Runs the setup binary with args through RunCaptured in the given directory and parses whatever
// came on standard output.
SetupRun RunSetupIn(const std::string& directory, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kSetup};
    argv.insert(argv.end(), args.begin(), args.end());
    const CapturedRun run = testing_support::RunCaptured(argv, directory);
    return SetupRun{run.exitCode, run.out, run.err, ParseJson(run.out)};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the setup binary as a separate process against the test's own system root; programs started
// under the root are ended after each test.
class SetupCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { ORVANE_REQUIRE_PRIVATE_NETWORK(); }
    void TearDown() override { testing_support::EndProgramsUnder(root_.path()); }

    void StartServer(const std::vector<std::string>& extra = {}, const std::string& version = "1.0.0.0") {
        // Each call stops any running server and makes a new one, so its request and report lists
        // start empty and counts taken before a restart do not apply to the new server.
        if (server_) server_->Stop();
        server_ = std::make_unique<testing_support::DevServer>(root_.path());
        std::vector<std::string> args = {"--package", kPackage, "--version", version};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server_->Start(args)) << server_->Output();
    }

    // Every run asks for the JSON object; the person's text is then on standard error.
    SetupRun Setup(std::vector<std::string> args) {
        // --json goes after the test's own arguments, so every Setup run is parsed; RunSetupIn
        // alone leaves it out.
        args.push_back("--json");
        SetupRun run = RunSetupIn(root_.path(), args);
        EXPECT_TRUE(run.json.isObject()) << "stdout: " << run.out << "\nstderr: " << run.err;
        return run;
    }

    // The event numbers the reporting service accepted, from the first-th on.
    std::vector<std::string> Events(size_t first = 0) const {
        std::vector<std::string> events;
        const std::vector<Json::Value> reports = server_->Reports();
        // With four reports recorded and first = 4 nothing is added; the reports of a later run
        // then appear from index 4.
        for (size_t i = first; i < reports.size(); ++i) events.push_back(reports[i]["fields"][8].asString());
        return events;
    }
    // Gives the index Events(first) takes, for comparing only the reports of later runs.
    size_t EventCount() const { return server_->Reports().size(); }

    std::string Native(const std::string& jsonPath) const { return root_.Native(Utf8ToWide(jsonPath)); }

    // Reads the vendor key's value; <missing> stands for an absent value so it differs from an
    // empty one.
    static std::wstring Registered(const wchar_t* name) {
        std::wstring value;
        return ReadRegString(kVendorKey, name, value) ? value : L"<missing>";
    }

    testing_support::ScopedSystemRoot root_;
    // Null until StartServer, so Events, EventCount and Requests may be used only after a server
    // was started.
    std::unique_ptr<testing_support::DevServer> server_;
};

// One installation through its whole life: install, check, repair, uninstall and check again.
TEST_F(SetupCommandLineTest, InstallCheckRepairAndUninstall) {
    StartServer();

    // --no-start keeps the client from being started, so clientStarted must be false.
    const SetupRun install = Setup({"install", "--no-start"});
    ASSERT_EQ(install.code, 0) << install.err;
    EXPECT_EQ(install.json["outcome"].asString(), "success");
    EXPECT_EQ(install.json["installTypeName"].asString(), "CHECK_INSTALL");
    EXPECT_TRUE(install.json["jobDone"].asBool());
    EXPECT_FALSE(install.json["clientStarted"].asBool());
    const std::string dir = install.json["installDir"].asString();
    ASSERT_FALSE(dir.empty());
    // The directory ends in a backslash, so file names are appended to it directly below.
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_TRUE(Contains(dir, "\\Program Files\\zeruvoredur")) << dir;
    for (const char* file : {"ovClient.exe", "Uninstaller.exe", "dat.ini", "NetLink.dat"}) {
        // Native maps the Windows-style path from the JSON object into the test's root.
        EXPECT_TRUE(fs::is_regular_file(Native(dir) + file)) << file;
    }
    EXPECT_FALSE(fs::exists(Native(dir) + "tmpClient"));
    EXPECT_EQ(Registered(L"installDir"), Utf8ToWide(dir));
    EXPECT_EQ(Registered(L"Version"), L"1.0.0.0");
    EXPECT_EQ(Registered(L"Start"), L"ovClient.exe");
    EXPECT_EQ(Events(), (std::vector<std::string>{"9", "1", "2", "0"}));
    // A non-empty desktop folder shows that the shortcut was made.
    EXPECT_FALSE(fs::is_empty(root_.Native(platform::GetSpecialFolder(platform::SpecialFolder::Desktop))));
    // The JSON object names the day log, which must show the info request starting.
    EXPECT_TRUE(Contains(testing_support::ReadFileBytes(install.json["logFile"].asString()),
                         " Get /pc/UpdateRequest Start"));
    EXPECT_TRUE(Contains(install.err, "正在下载客户端程序，请稍后..."));
    EXPECT_TRUE(Contains(install.err, "正在解压客户端程序，请稍后..."));

    const SetupRun check = Setup({"check"});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.json["installTypeName"].asString(), "CHECK_START");
    EXPECT_EQ(check.json["serviceVersion"].asString(), "1.0.0.0");
    EXPECT_EQ(check.json["installedVersion"].asString(), "1.0.0.0");
    // Standard error gives the install type as both number and name.
    EXPECT_TRUE(Contains(check.err, "install type: 3 CHECK_START")) << check.err;

    // Reports are counted first so the repair's own events can be compared alone.
    size_t before = EventCount();
    // A missing data file lets the repair be seen putting it back.
    fs::remove(Native(dir) + "dat.ini");
    const SetupRun repair = Setup({"repair", "--no-start"});
    EXPECT_EQ(repair.code, 0) << repair.err;
    EXPECT_EQ(repair.json["installTypeName"].asString(), "CHECK_REPAIR");
    EXPECT_TRUE(repair.json["jobDone"].asBool());
    EXPECT_TRUE(fs::is_regular_file(Native(dir) + "dat.ini")) << "the repair puts it back";
    // A repair reports the same events as a fresh install.
    EXPECT_EQ(Events(before), (std::vector<std::string>{"9", "1", "2", "0"}));

    const SetupRun uninstall = Setup({"uninstall"});
    EXPECT_EQ(uninstall.code, 0) << uninstall.err;
    EXPECT_EQ(uninstall.json["installTypeName"].asString(), "CHECK_UNINSTALL");
    EXPECT_TRUE(uninstall.json["uninstallerStarted"].asBool());
    // The uninstaller runs on its own; the installer does not wait for it.
    for (int i = 0; i < 200 && (fs::exists(Native(dir)) || Registered(L"installDir") != L"<missing>"); ++i) {
        platform::SleepMs(50);
    }
    EXPECT_FALSE(fs::exists(Native(dir)));
    EXPECT_EQ(Registered(L"installDir"), L"<missing>");
    // With everything removed, a check sees no installation again.
    EXPECT_EQ(Setup({"check"}).json["installTypeName"].asString(), "CHECK_INSTALL");
}

TEST_F(SetupCommandLineTest, InstallIntoTheGivenDirectoryAndStartTheClient) {
    StartServer();
    // '/' separates as '\\' does.
    const SetupRun install = Setup({"--dir", "C:/Apps/Orvane云电脑"});
    ASSERT_EQ(install.code, 0) << install.err;
    // The forward slashes come back as backslashes, with a trailing one added.
    EXPECT_EQ(install.json["installDir"].asString(), "C:\\Apps\\Orvane云电脑\\");
    EXPECT_TRUE(install.json["clientStarted"].asBool());
    const std::string started = root_.Native(L"C:\\Apps\\Orvane云电脑\\ovClient.started");
    EXPECT_TRUE(testing_support::WaitForFile(started)) << "the client runs and says so";
    // shell.log records what the run asked the shell to open, here the client in the given
    // directory.
    EXPECT_TRUE(Contains(testing_support::ReadFileBytes(root_.path() + "/shell.log"),
                         "C:\\Apps\\Orvane云电脑\\ovClient.exe"));
}

// --dir is judged before the service is asked: offline too a bad one is a bad argument,
// and with the service there nothing at all is asked of it.
TEST_F(SetupCommandLineTest, DirectoryThatCannotBeUsedIsRefusedFirst) {
    // wholeText: the message must equal text and standard error carry it after the error prefix;
    // otherwise the message need only contain text.
    struct Case {
        std::string dir;
        const char* text;  // the message, whole for the install options' own texts
        const char* reason;
        bool wholeText;
    };
    // The 300-character case checks the per-folder limit: 300 letters against the 255 allowed.
    const Case cases[] = {
        {"", "路径为空，点击浏览选择安装路径", "dir-empty", true},
        {"Q:\\Apps\\Orvane", "安装盘符本机上不存在,点击浏览选择安装路径", "dir-no-drive", true},
        {"C:\\", "安装路径不正确，请勿安装在磁盘根目录", "dir-drive-root", true},
        {"C:", "安装路径不正确，请勿安装在磁盘根目录", "dir-drive-root", true},
        {"C:\\Apps\\a|b", "'|' cannot be part of a Windows path", "dir-bad-character", false},
        {"C:/NUL/Orvane", "'NUL' is a device name on Windows", "dir-reserved-name", false},
        {"C:\\Apps.\\Orvane", "ends in a dot", "dir-bad-ending", false},
        {"C:\\Apps\\" + std::string(300, 'a'), "is 300 characters long; a folder name may have at most 255",
         "dir-name-too-long", false},
    };
    // Offline first, with no server at all; the server is started for the second pass alone.
    for (const bool online : {false, true}) {
        if (online) StartServer();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dir + (online ? " online" : " offline"));
            // Each case runs install with its bad --dir; the trace names the directory and the
            // pass.
            const SetupRun run = Setup({"install", "--dir", c.dir});
            // Exit code 2 is the bad-argument code, offline and online alike.
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_EQ(run.json["reason"].asString(), c.reason);
            if (c.wholeText) {
                EXPECT_EQ(run.json["message"].asString(), c.text);
                EXPECT_TRUE(Contains(run.err, std::string("错误提示: ") + c.text)) << run.err;
            } else {
                EXPECT_TRUE(Contains(run.json["message"].asString(), c.text)) << run.json["message"].asString();
                EXPECT_TRUE(Contains(run.err, std::string("orvane-setup: --dir refused: "))) << run.err;
            }
            EXPECT_FALSE(run.json["jobDone"].asBool());
            // A null installType means the run stopped before asking the service.
            EXPECT_TRUE(run.json["installType"].isNull()) << "the service was not asked";
        }
    }
    // The server ran only for the online pass, so this covers every online case.
    EXPECT_TRUE(server_->Requests().empty()) << "nothing was asked of the service";
}

// A script's --dir may name a folder of someone's files or the host's own file system: it
// is installed into only with --force, and uninstalling then takes the client's files
// alone. A folder that holds an earlier installation needs no --force.
TEST_F(SetupCommandLineTest, ForeignDirectoryOrNetworkDriveOnlyWithForce) {
    StartServer();
    const std::string documents = root_.Native(L"C:\\Users\\user\\Documents");
    fs::create_directories(documents);
    testing_support::WriteFileBytes(documents + "/notes.txt", "mine");
    // Drive Z: stands for the host's own file system, so for a root /tmp/r the path is
    // Z:\tmp\r\host\Orvane, with every slash turned into a backslash.
    std::string onHost = "Z:" + root_.path() + "/host/Orvane";
    std::replace(onHost.begin(), onHost.end(), '/', '\\');
    struct Case {
        std::string dir;
        const char* reason;
    };
    const Case refused[] = {
        {"C:\\Users\\user\\Documents", "already holds files and no installation of the client"},
        {onHost, "is on a network drive (Z:)"},
    };
    // Without --force each case is refused with exit code 2 and a hint naming --force, before
    // anything is written.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.dir);
        const SetupRun run = Setup({"install", "--dir", c.dir, "--no-start"});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(Contains(run.json["message"].asString(), c.reason)) << run.json["message"];
        EXPECT_TRUE(Contains(run.err, "--force")) << run.err;
        EXPECT_FALSE(run.json["jobDone"].asBool());
    }
    // The refused network-drive case created nothing on the host.
    EXPECT_FALSE(fs::exists(root_.path() + "/host"));

    // The uninstaller runs on its own; its record, written last, says it is done.
    const std::string record = root_.Native(platform::GetTempDirectory() + L"Uninstaller.log");
    // Removing the record first keeps an earlier uninstall's record from passing; the wait ends
    // when the record shows the directory removal, which is written last.
    auto uninstall = [&] {
        fs::remove(record);
        const SetupRun run = Setup({"uninstall"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] { return Contains(testing_support::ReadFileBytes(record), "remove directory"); },
            std::chrono::seconds(10)));
    };
    // With --force each case installs, then is uninstalled at once so the next case starts from no
    // installation.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.dir);
        const SetupRun run = Setup({"install", "--dir", c.dir, "--no-start", "--force"});
        ASSERT_EQ(run.code, 0) << run.err;
        uninstall();
    }
    // The uninstall took the client's files alone: the foreign file and its folder stay.
    EXPECT_EQ(testing_support::ReadFileBytes(documents + "/notes.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(documents));
    // The network-drive install's folder is gone after its uninstall.
    EXPECT_FALSE(fs::exists(root_.path() + "/host/Orvane"));

    // The files of an installation whose registration was lost: installed over at once.
    const std::string earlier = root_.Native(L"C:\\Apps\\Orvane");
    fs::create_directories(earlier);
    testing_support::WriteFileBytes(earlier + "/ovClient.exe", "old client");
    testing_support::WriteFileBytes(earlier + "/client.log", "old log");
    const SetupRun run = Setup({"install", "--dir", "C:\\Apps\\Orvane", "--no-start"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(testing_support::ReadFileBytes(earlier + "/ovClient.exe"), "old client");
}

// The commands that act on an installation refuse when the probe does not allow them.
TEST_F(SetupCommandLineTest, CommandsTheInstallationDoesNotAllowAreRefused) {
    StartServer();
    // With no installation each of these is refused with exit code 10 and the CHECK_INSTALL type.
    for (const char* command : {"upgrade", "repair", "start"}) {
        const SetupRun run = Setup({command});
        EXPECT_EQ(run.code, 10) << command;
        EXPECT_EQ(run.json["installTypeName"].asString(), "CHECK_INSTALL") << command;
        EXPECT_TRUE(Contains(run.err, std::string(command) + " refused: no complete installation")) << run.err;
    }
    // Once installed at the served version, upgrade has nothing to do and install cannot move the
    // installation elsewhere.
    ASSERT_EQ(Setup({"install", "--no-start"}).code, 0);
    const SetupRun upgrade = Setup({"upgrade"});
    EXPECT_EQ(upgrade.code, 10);
    EXPECT_TRUE(Contains(upgrade.err, "is current")) << upgrade.err;
    const SetupRun moved = Setup({"install", "--dir", "C:\\Elsewhere"});
    EXPECT_EQ(moved.code, 10);
    EXPECT_TRUE(Contains(moved.err, "--dir cannot move it")) << moved.err;

    // A newer package on the service: start waits for the upgrade, which then works.
    StartServer({}, "1.0.0.1");
    const SetupRun start = Setup({"start"});
    EXPECT_EQ(start.code, 10);
    EXPECT_EQ(start.json["installTypeName"].asString(), "CHECK_UPGRADE");
    EXPECT_TRUE(Contains(start.err, "run upgrade")) << start.err;
    // After the upgrade the registry holds the new version and a check asks for a start alone.
    const SetupRun upgraded = Setup({"upgrade", "--no-start"});
    EXPECT_EQ(upgraded.code, 0) << upgraded.err;
    EXPECT_EQ(Registered(L"Version"), L"1.0.0.1");
    EXPECT_EQ(Setup({"check"}).json["installTypeName"].asString(), "CHECK_START");
}

// install on an installation of another version does what the prompt offers: the upgrade,
// in the registered directory.
TEST_F(SetupCommandLineTest, InstallOverAnotherVersionUpgradesInPlace) {
    StartServer();
    // Drive D: exists once the root has drives/d; before that, --dir on it is a bad argument.
    ASSERT_EQ(Setup({"--dir", "D:\\Orvane", "--no-start"}).code, 2) << "no drive D: yet";
    fs::create_directories(root_.path() + "/drives/d");
    ASSERT_EQ(Setup({"--dir", "D:\\Orvane", "--no-start"}).code, 0);
    StartServer({}, "2.0.0.0");
    const SetupRun run = Setup({"install", "--no-start"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.json["installTypeName"].asString(), "CHECK_UPGRADE");
    EXPECT_EQ(run.json["installDir"].asString(), "D:\\Orvane\\");
    EXPECT_TRUE(run.json["jobDone"].asBool());
    EXPECT_EQ(Registered(L"Version"), L"2.0.0.0");
}

// What a repair killed while unpacking leaves: the mark of an unfinished installation, an
// empty client file and no uninstall entry. Later runs neither start it nor take it for
// current; the next install writes it whole again.
TEST_F(SetupCommandLineTest, UnfinishedInstallationIsInstalledAgain) {
    StartServer();
    const SetupRun first = Setup({"--no-start"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string dir = Native(first.json["installDir"].asString());
    // Builds the leftovers of an interrupted run by hand: the incomplete mark in the vendor key,
    // an empty client file and the uninstall tree removed.
    platform::RegistryKey vendor;
    ASSERT_EQ(vendor.Create(platform::RegistryRoot::CurrentUser, kVendorKey), platform::kRegistrySuccess);
    ASSERT_EQ(vendor.SetString(kIncompleteValue, L"1"), platform::kRegistrySuccess);
    testing_support::WriteFileBytes(dir + "ovClient.exe", "");
    ASSERT_EQ(platform::DeleteRegistryTree(platform::RegistryRoot::LocalMachine, kUninstallKey),
              platform::kRegistrySuccess);

    const SetupRun start = Setup({"start"});
    EXPECT_EQ(start.code, 10) << start.err;
    // An unfinished installation is not started.
    EXPECT_FALSE(start.json["clientStarted"].asBool());
    // Start refuses and the installation is taken for one needing an upgrade, though the versions
    // match.
    EXPECT_EQ(start.json["installTypeName"].asString(), "CHECK_UPGRADE");

    const SetupRun again = Setup({"--no-start"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.json["installTypeName"].asString(), "CHECK_UPGRADE");
    EXPECT_TRUE(again.json["jobDone"].asBool());
    EXPECT_GT(fs::file_size(dir + "ovClient.exe"), 0u);
    // The finished install removes the incomplete mark and writes the uninstall entry again with
    // the served version.
    EXPECT_EQ(Registered(kIncompleteValue), L"<missing>");
    platform::RegistryKey uninstall;
    std::wstring version;
    ASSERT_EQ(uninstall.Open(platform::RegistryRoot::LocalMachine, kUninstallKey), platform::kRegistrySuccess);
    EXPECT_EQ(uninstall.QueryString(L"DisplayVersion", &version), platform::kRegistrySuccess);
    EXPECT_EQ(version, L"1.0.0.0");

    EXPECT_EQ(Setup({"check"}).json["installTypeName"].asString(), "CHECK_START");
}

// A second run on a current installation is the start prompt's case: the channel file
// goes into the install directory again and the client starts.
TEST_F(SetupCommandLineTest, SecondRunOnACurrentInstallationStartsTheClient) {
    StartServer();
    const SetupRun first = Setup({"--no-start"});
    ASSERT_EQ(first.code, 0) << first.err;
    // Removing the channel file shows that the second run puts it back.
    const std::string dir = Native(first.json["installDir"].asString());
    fs::remove(dir + "NetLink.dat");
    const size_t before = EventCount();

    // No command and no --no-start: on a current installation the run only starts the client.
    const SetupRun second = Setup({});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.json["installTypeName"].asString(), "CHECK_START");
    EXPECT_FALSE(second.json["jobDone"].asBool());
    EXPECT_TRUE(second.json["clientStarted"].asBool());
    EXPECT_TRUE(Contains(second.err, "已安装最新版"));
    EXPECT_TRUE(fs::is_regular_file(dir + "NetLink.dat"));
    EXPECT_TRUE(testing_support::WaitForFile(dir + "ovClient.started"));
    // Only event 9 is reported, since no install job ran.
    EXPECT_EQ(Events(before), (std::vector<std::string>{"9"})) << "no job ran";

    const SetupRun start = Setup({"start"});
    EXPECT_EQ(start.code, 0) << start.err;
    // Deleting the client file turns the same start into a refusal.
    fs::remove(dir + "ovClient.exe");
    const SetupRun missing = Setup({"start"});
    EXPECT_EQ(missing.code, 10) << "without its client file the installation is not complete";
}

// start and uninstall need the registry alone: without the service they go on and say so.
// uninstall with nothing installed has nothing to do, with or without the service.
TEST_F(SetupCommandLineTest, StartAndUninstallWorkWithoutTheService) {
    // Uninstall with nothing installed is checked offline first, then against a started server.
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        if (online) StartServer();
        const SetupRun nothing = Setup({"uninstall"});
        EXPECT_EQ(nothing.code, 0) << nothing.err;
        EXPECT_EQ(nothing.json["message"].asString(), "nothing to uninstall: no installation is registered");
        EXPECT_FALSE(nothing.json["uninstallerStarted"].asBool());
        EXPECT_TRUE(Contains(nothing.err, "nothing to uninstall")) << nothing.err;
    }
    const SetupRun install = Setup({"install", "--no-start"});
    ASSERT_EQ(install.code, 0) << install.err;
    const std::string dir = install.json["installDir"].asString();
    // From here the service is gone: start and uninstall rely on the registry.
    server_->Stop();

    const SetupRun start = Setup({"start"});
    EXPECT_EQ(start.code, 0) << start.err;
    EXPECT_EQ(start.json["installTypeName"].asString(), "CHECK_NET_ERROR");
    EXPECT_TRUE(start.json["clientStarted"].asBool());
    EXPECT_EQ(start.json["installDir"].asString(), dir);
    EXPECT_EQ(start.json["installedVersion"].asString(), "1.0.0.0");
    // No stand-alone package is offered when the run only starts the client.
    EXPECT_TRUE(start.json["standalonePackage"].asString().empty()) << "nothing to offer for a start";
    EXPECT_TRUE(Contains(start.err, "the install service could not be asked; going on with the registered "
                                    "installation alone")) << start.err;
    EXPECT_TRUE(testing_support::WaitForFile(Native(dir) + "ovClient.started"));

    const SetupRun uninstall = Setup({"uninstall"});
    EXPECT_EQ(uninstall.code, 0) << uninstall.err;
    EXPECT_TRUE(uninstall.json["uninstallerStarted"].asBool());
    EXPECT_TRUE(Contains(uninstall.err, "the install service could not be asked")) << uninstall.err;
    // The uninstaller runs on its own, so its work is awaited up to 10 s through the registry.
    EXPECT_TRUE(testing_support::WaitUntil([&] { return Registered(L"installDir") == L"<missing>"; },
                                            std::chrono::milliseconds(10000)))
        << "the uninstaller ran";

    // With the registration gone start is refused; uninstall again has nothing to do and still
    // exits 0.
    const SetupRun startNothing = Setup({"start"});
    EXPECT_EQ(startNothing.code, 10) << startNothing.err;
    EXPECT_TRUE(Contains(startNothing.err, "start refused: no complete installation")) << startNothing.err;
    EXPECT_EQ(Setup({"uninstall"}).code, 0);
}

TEST_F(SetupCommandLineTest, UninstallerMissing) {
    StartServer();
    const SetupRun install = Setup({"--no-start"});
    ASSERT_EQ(install.code, 0) << install.err;
    // Deleting Uninstaller.exe makes uninstall end with exit code 9 and the installer's own text.
    fs::remove(Native(install.json["installDir"].asString()) + "Uninstaller.exe");
    const SetupRun uninstall = Setup({"uninstall"});
    EXPECT_EQ(uninstall.code, 9);
    EXPECT_EQ(uninstall.json["message"].asString(), "没有找到卸载程序，请手动删除");
    EXPECT_TRUE(Contains(uninstall.err, "错误提示: 没有找到卸载程序，请手动删除")) << uninstall.err;
}

// A client of another user cannot be ended by an unprivileged run: the job stops there.
TEST_F(SetupCommandLineTest, ClientThatCannotBeEnded) {
    // Only a root run can keep the client as one user and run the setup binary as another.
    if (!testing_support::RunsAsRoot()) GTEST_SKIP() << "needs root to run a process of another user";
    StartServer();
    const SetupRun install = Setup({"--no-start"});
    ASSERT_EQ(install.code, 0) << install.err;
    const std::string client = root_.path() + "/other/ovClient.exe";
    fs::create_directories(fs::path(client).parent_path());
    // A copy of /bin/sleep named ovClient.exe, kept running for 120 s, takes the client's place in
    // the process list.
    fs::copy_file("/bin/sleep", client);
    testing_support::RunningProgram running(client, {client, "120"});
    ASSERT_TRUE(running.WaitUntilStarted(5000));
    // The unprivileged run must be able to write the root.
    std::error_code ec;
    // Adds every permission to the root and all below it; failures are collected in ec and the
    // loop goes on.
    for (const auto& entry : fs::recursive_directory_iterator(root_.path(), ec)) {
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add, ec);
    }
    fs::permissions(root_.path(), fs::perms::all, fs::perm_options::add, ec);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kSetup, "repair", "--no-start", "--json"}, {kSetup, "uninstall", "--json"}}) {
        SCOPED_TRACE(args[1]);
        const std::string out = root_.path() + "/unprivileged.json";
        const std::string err = root_.path() + "/unprivileged.err";
        // The child drops to an unprivileged user, returning 100 when it cannot, and writes the
        // run's output to files, since only its exit code comes back.
        testing_support::ChildProcess run([&] {
            if (!testing_support::BecomeUnprivilegedUser()) return 100;
            const CapturedRun r = testing_support::RunCaptured(args, root_.path());
            testing_support::WriteFileBytes(out, r.out);
            testing_support::WriteFileBytes(err, r.err);
            return r.exitCode;
        });
        // The process listing is taken while the run goes on, to explain a failure.
        const std::string found = testing_support::DescribeProcesses({"ovClient.exe", "QtWebEngineProcess.exe"});
        // Exit code 8 with the installer's own text: the other user's client could not be ended
        // and still runs.
        EXPECT_EQ(run.Wait(), 8) << testing_support::ReadFileBytes(err) << found;
        const Json::Value json = ParseJson(testing_support::ReadFileBytes(out));
        EXPECT_EQ(json["message"].asString(), "关闭客户端失败") << found;
        EXPECT_TRUE(running.Running()) << found;
    }
}

// The server's failure modes: each gives the system's own text and its exit code.
struct ServerFault {
    // name also names the test instance; when serverRuns is false no server is started, and events
    // and packageFetches are then not compared.
    const char* name;
    std::vector<std::string> serverArgs;  // empty name list: no server at all
    bool serverRuns;
    int code;
    const char* text;
    std::vector<std::string> events;
    const char* scheme = "https";  // of the service requests
    std::vector<std::string> packageFetches = {};  // the schemes of the package's GETs, in order
    const char* reason = "ok";                     // the stable code in the JSON object
    std::vector<std::string> cause = {};           // parts of the cause in plain words
};

class ServerFaultTest : public SetupCommandLineTest, public ::testing::WithParamInterface<ServerFault> {};

TEST_P(ServerFaultTest, GivesItsTextAndExitCode) {
    const ServerFault& f = GetParam();
    // Without a server, server_ stays null, so the server checks below are made only when one
    // runs.
    if (f.serverRuns) StartServer(f.serverArgs);
    // Every case runs install --no-start, so the outcome comes from the service or the download
    // alone.
    const SetupRun run = Setup({"install", "--no-start"});
    EXPECT_EQ(run.code, f.code) << run.err;
    EXPECT_EQ(run.json["message"].asString(), f.text);
    EXPECT_EQ(run.json["reason"].asString(), f.reason);
    // Each cause part must be in the JSON cause and on standard error, where the text is followed
    // by its cause in parentheses.
    for (const std::string& part : f.cause) {
        EXPECT_TRUE(Contains(run.json["cause"].asString(), part)) << part << "\n" << run.json["cause"].asString();
        // The person reads the installer's own text with its cause after it.
        EXPECT_TRUE(Contains(run.err, std::string(f.text) + " (")) << run.err;
        EXPECT_TRUE(Contains(run.err, part)) << part << "\n" << run.err;
    }
    // Codes 3 and 4, the service unreachable or offering no package, point to the stand-alone
    // package, and shell.log shows it was not opened.
    if (f.code == 3 || f.code == 4) {
        EXPECT_EQ(run.json["standalonePackage"].asString(), "https://127.0.0.1/person/cloud_pc.7z");
        EXPECT_TRUE(Contains(run.err, "stand-alone package: https://127.0.0.1/person/cloud_pc.7z")) << run.err;
        EXPECT_FALSE(Contains(testing_support::ReadFileBytes(root_.path() + "/shell.log"), "cloud_pc.7z"))
            << "nothing is opened unattended";
    }
    if (f.serverRuns) {
        EXPECT_EQ(Events(), f.events);
        std::vector<std::string> fetches;
        // GET requests are the package downloads and are compared by scheme, in order; every other
        // request must use the case's scheme.
        for (const testing_support::RecordedRequest& r : server_->Requests()) {
            if (r.method == "GET") {
                fetches.push_back(r.scheme);
            } else {
                EXPECT_EQ(r.scheme, f.scheme) << r.path;
            }
        }
        EXPECT_EQ(fetches, f.packageFetches);
    }
}

// Each case's name is its test name; the defaults leave scheme https, no package GETs, reason ok
// and no cause.
INSTANTIATE_TEST_SUITE_P(
    Server, ServerFaultTest,
    ::testing::Values(
        ServerFault{"NetworkError", {}, false, 3, "网络请求错误，切换绿色包下载", {}, "https", {}, "service-unreachable",
                    {"https://127.0.0.1:443/pc/UpdateRequest: no connection",
                     "http://127.0.0.1:80/pc/UpdateRequest: no connection"}},
        ServerFault{"SizeZero", {"--fault", "size-zero"}, true, 4, "电脑环境检测错误，切换绿色包下载", {"9"}, "https",
                    {}, "service-offers-no-package", {"a package of size 0"}},
        ServerFault{"WrongCrc", {"--fault", "wrong-crc"}, true, 6, "client校验crc失败", {"9", "1", "2", "6"}, "https",
                    {"https"}, "crc-mismatch", {"not the one the install service announced"}},
        ServerFault{"HttpsRefusedHttpServes", {"--fault", "https-refused"}, true, 0, "", {"9", "1", "2", "0"}, "http",
                    {"http"}},
        // A transfer cut off at the middle every time: the first try and five more from
        // there over HTTPS; HTTP continues from there, brings nothing and is not asked again.
        ServerFault{"DroppedPackage", {"--fault", "package-drop"}, true, 5, "https下载客户端失败",
                    {"9", "1", "5"}, "https", {"https", "https", "https", "https", "https", "https", "http"},
                    "download-cut-short",
                    {"https://127.0.0.1:443/download/cloud_pc.7z: ", "http://127.0.0.1:80/download/cloud_pc.7z: "}},
        ServerFault{"PackageNotFound", {"--fault", "package-404"}, true, 5, "https下载客户端失败",
                    {"9", "1", "5"}, "https", {"https", "http"}, "download-http-status",
                    {"https://127.0.0.1:443/download/cloud_pc.7z: the server answered HTTP 404",
                     "http://127.0.0.1:80/download/cloud_pc.7z: the server answered HTTP 404"}}),
    [](const ::testing::TestParamInfo<ServerFault>& info) { return std::string(info.param.name); });

// A failed CRC check leaves the downloaded package in tmpClient, unpacks nothing and registers
// nothing.
TEST_F(SetupCommandLineTest, WrongCrcLeavesThePackageAndNothingRegistered) {
    StartServer({"--fault", "wrong-crc"});
    const SetupRun run = Setup({"--dir", "C:\\Orvane"});
    ASSERT_EQ(run.code, 6);
    EXPECT_TRUE(fs::is_regular_file(root_.Native(L"C:\\Orvane\\tmpClient")));
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\Orvane\\ovClient.exe")));
    EXPECT_EQ(Registered(L"installDir"), L"<missing>");
    EXPECT_TRUE(Contains(run.err, "错误: client校验crc失败")) << run.err;
}

TEST_F(SetupCommandLineTest, PackageThatCannotBeWrittenIsADownloadFailure) {
    StartServer();
    // The package's size sets the file size limit below, at half of it.
    const auto package = static_cast<uint64_t>(fs::file_size(kPackage));
    const std::string out = root_.path() + "/limited.json";
    // The run goes in a child process so the file size limit applies to it alone; 100 means the
    // limit could not be set.
    testing_support::ChildProcess run([&] {
        // Room for the staged files and the log, not for the whole package.
        if (!testing_support::LimitFileSize(package / 2)) return 100;
        const CapturedRun r = testing_support::RunCaptured({kSetup, "--dir", "C:\\Orvane", "--json"}, root_.path());
        testing_support::WriteFileBytes(out, r.out);
        return r.exitCode;
    });
    // A package cut short by the limit is a download failure, exit code 5, with its own reason and
    // event 5 last.
    EXPECT_EQ(run.Wait(), 5);
    const Json::Value json = ParseJson(testing_support::ReadFileBytes(out));
    EXPECT_EQ(json["message"].asString(), "https下载客户端失败");
    EXPECT_EQ(json["reason"].asString(), "download-file-not-writable");
    EXPECT_TRUE(Contains(json["cause"].asString(), "the package could not be written to C:\\Orvane\\tmpClient: "))
        << json["cause"].asString();
    EXPECT_EQ(Events().back(), "5");
}

// What the installation needs written and could not be: its own text, exit code 13, no
// event 0, no client.
TEST_F(SetupCommandLineTest, InstallationThatCannotBeWrittenFails) {
    // inTheWay is placed under the root as a file or a directory where the installation needs the
    // other kind.
    struct Case {
        const char* inTheWay;  // a directory (native, under the root) where a file belongs
        bool asFile;           // a file instead
        const char* text;
        std::vector<std::string> events;
    } cases[] = {
        // The proposal: a --dir with a file in the way is refused before the service is asked.
        {"drives/c/Program Files/zeruvoredur", true, "创建安装目录失败", {"9"}},
        {"registry/HKLM.reg", false, "写入注册表卸载信息失败", {"9", "1", "2"}},
    };
    StartServer();
    // For each case: count reports, put the obstacle in place, run install, check, then remove the
    // obstacle so the next case starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        const size_t before = EventCount();
        const std::string path = root_.path() + "/" + c.inTheWay;
        if (c.asFile) {
            testing_support::WriteFileBytes(path, "a file");
        } else {
            fs::create_directories(path);
        }
        // Without --no-start, so the expectations also show that the client was not started.
        const SetupRun run = Setup({"install"});
        EXPECT_EQ(run.code, 13) << run.err;
        EXPECT_EQ(run.json["outcome"].asString(), "not-written");
        EXPECT_EQ(run.json["message"].asString(), c.text);
        EXPECT_FALSE(run.json["jobDone"].asBool());
        EXPECT_FALSE(run.json["clientStarted"].asBool());
        EXPECT_TRUE(Contains(run.err, std::string("错误: ") + c.text)) << run.err;
        // The directory case stops after event 9, the registry case after 1 and 2; neither reports
        // event 0.
        EXPECT_EQ(Events(before), c.events);
        fs::remove_all(path);
    }
}

TEST_F(SetupCommandLineTest, WithoutATerminalProgressComesAsPlainLines) {
    StartServer();
    // RunSetupIn without --json: the person's text goes to standard output.
    const SetupRun run = RunSetupIn(root_.path(), {"install", "--no-start"});
    ASSERT_EQ(run.code, 0) << run.err;
    // No carriage return: progress is written as whole lines, not redrawn.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    // The plain output: the install type, each step's text on its own line, progress at 100%, the
    // installed version and the day log's path.
    for (const char* line : {"install type: 1 CHECK_INSTALL", "正在下载客户端程序，请稍后...\n", "download 100%",
                             "正在解压客户端程序，请稍后...\n", "unpack   100% 2 of 2 items\n", "installed version 1.0.0.0",
                             "day log: "}) {
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    }
    // The archive decoder's listing and the day log's [Info] lines are kept off standard output.
    EXPECT_FALSE(Contains(run.out, "Extracting")) << "the decoder's listing stays out";
    EXPECT_FALSE(Contains(run.out, "[Info]")) << "log lines stay in the day log";
    // A successful run without --json writes nothing to standard error.
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(SetupCommandLineTest, OnATerminalTheDownloadIsOneRedrawnBar) {
    if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give the run a terminal";
    StartServer();
    // script(1) runs the installer on a pseudo terminal and copies what it shows.
    const CapturedRun run = testing_support::RunCaptured(
        {"/usr/bin/script", "-qec", kSetup + " install --no-start", "/dev/null"}, root_.path());
    // script's -q keeps its own messages out and -e passes on the installer's exit code, so a
    // failed run shows here; /dev/null discards the typescript.
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The bar's width follows the terminal's.
    EXPECT_TRUE(Contains(run.out, "\rdownload 100% [#")) << run.out;
    EXPECT_TRUE(Contains(run.out, " left")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\runpack   100% [#")) << run.out;
    EXPECT_TRUE(Contains(run.out, "#] 2 of 2 items")) << run.out;

    // The repair runs on the same installation, now with --quiet.
    const CapturedRun quiet = testing_support::RunCaptured(
        {"/usr/bin/script", "-qec", kSetup + " repair --quiet --no-start", "/dev/null"}, root_.path());
    ASSERT_EQ(quiet.exitCode, 0) << quiet.out;
    // --quiet on a terminal goes back to plain lines.
    EXPECT_EQ(quiet.out.find("\rdownload"), std::string::npos) << "--quiet: plain lines" << quiet.out;
}

// One installer per session, whichever front end holds it.
TEST_F(SetupCommandLineTest, AnotherInstallerRunning) {
    StartServer();
    // Holding the single-instance mutex the windowed installer takes makes this run the second
    // installer: exit code 11, and nothing is asked of the service.
    platform::NamedMutex windowedInstaller;
    ASSERT_EQ(windowedInstaller.Create(kSingleInstanceMutexName), platform::NamedMutex::Result::Created);
    const SetupRun run = Setup({"install"});
    EXPECT_EQ(run.code, 11);
    EXPECT_EQ(run.json["message"].asString(), "安装程序只能运行一个");
    EXPECT_TRUE(Contains(run.err, "错误提示: 安装程序只能运行一个")) << run.err;
    EXPECT_TRUE(server_->Requests().empty()) << "nothing was asked";
}

// Bad arguments need no network: one line saying what is wrong and where to look, exit
// code 2, before anything is done. --json names the command that was read, if any.
TEST(SetupArgumentsProcessTest, BadArgumentsGiveOneLineAndThePointerToHelp) {
    // A system root without any server: argument errors must come before any network use.
    testing_support::ScopedSystemRoot root;
    struct Case {
        std::vector<std::string> args;
        const char* line;
        const char* reason;
        const char* command;  // in the JSON object; null when none was read
    };
    const Case cases[] = {
        {{"instal"}, "unknown command 'instal'", "unknown-command", nullptr},
        {{"frobnicate"}, "unknown command 'frobnicate'", "unknown-command", nullptr},
        {{"--frobnicate"}, "unknown option '--frobnicate'", "unknown-option", nullptr},
        {{"repair", "--dir", "C:\\x"}, "--dir applies to install only, not to repair", "option-not-for-command",
         "repair"},
        {{"install", "uninstall"}, "more than one command: 'uninstall'", "more-than-one-command", "install"},
        {{"start", "--log="}, "--log needs a file", "missing-value", "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Without --json standard output stays empty and standard error is a single line ending in
        // the pointer to --help.
        const SetupRun run = RunSetupIn(root.path(), c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        // E.g. args {"instal"} must give the program's prefix, "unknown command 'instal'" and the
        // pointer to --help, all on one line.
        EXPECT_EQ(run.err, std::string("orvane-setup: ") + c.line + "; try 'orvane-setup --help'\n");

        std::vector<std::string> withJson = c.args;
        withJson.push_back("--json");
        // The same arguments with --json: outcome, reason, message and the command read so far,
        // null when none was.
        const SetupRun json = RunSetupIn(root.path(), withJson);
        EXPECT_EQ(json.code, 2);
        EXPECT_EQ(json.json["outcome"].asString(), "bad-arguments");
        EXPECT_EQ(json.json["reason"].asString(), c.reason);
        EXPECT_EQ(json.json["message"].asString(), c.line);
        if (c.command == nullptr) {
            EXPECT_TRUE(json.json["command"].isNull()) << json.out;
        } else {
            EXPECT_EQ(json.json["command"].asString(), c.command);
        }
    }

    // Help and version exit 0 and do nothing else.
    const SetupRun help = RunSetupIn(root.path(), {"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* part : {"usage: orvane-setup", "Exit codes: 0 success", "12 the\nclient could not be started",
                             "ORVANE_ROOT", "Installer<YYYYMMDD>.log", "drives/c/Users/user/AppData/Local/Temp/",
                             "over an installation of another one", "--log FILE", "--version"}) {
        EXPECT_TRUE(Contains(help.out, part)) << part << "\n" << help.out;
    }
    // The help must not describe upgrade as going only to newer versions.
    EXPECT_FALSE(Contains(help.out, "older than")) << "upgrade also goes down when the service says so";
    const SetupRun version = RunSetupIn(root.path(), {"--version"});
    EXPECT_EQ(version.code, 0);
    // --version names the program's version and the hosts it talks to.
    EXPECT_EQ(version.out, "orvane-setup 1.0.0\ninstall service 127.0.0.1, downloads from 127.0.0.1, reports to "
                           "127.0.0.1\n");
    // No registry folder under the root shows that none of these runs got as far as the
    // installation.
    EXPECT_FALSE(fs::exists(root.path() + "/registry")) << "nothing was started";

    // A --log file that cannot be written is also a bad argument, exit code 2.
    const SetupRun unwritable = RunSetupIn(root.path(), {"check", "--log", root.path() + "/no/such/dir/x.log"});
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_TRUE(Contains(unwritable.err, "x.log cannot be written: ")) << unwritable.err;
}

// --log FILE gets the day log's lines, in UTF-8, beside the day log itself.
TEST_F(SetupCommandLineTest, LogFileGetsTheDayLogsLines) {
    StartServer();
    const std::string log = root_.path() + "/setup.log";
    const SetupRun run = Setup({"check", "--log", log});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string copied = testing_support::ReadFileBytes(log);
    EXPECT_TRUE(Contains(copied, "|[Info]| Get /pc/UpdateRequest Start\n")) << copied;
    // The copied lines end in LF alone.
    EXPECT_FALSE(Contains(copied, "\r\n"));
    EXPECT_TRUE(Contains(testing_support::ReadFileBytes(run.json["logFile"].asString()), " Get /pc/UpdateRequest Start"));
    // Appended, not replaced.
    ASSERT_EQ(Setup({"check", "--log=" + log}).code, 0);
    // The second run used the --log=FILE spelling on the same file.
    EXPECT_GT(testing_support::ReadFileBytes(log).size(), copied.size());
}

// A single-instance mutex that cannot be made (a file in place of its directory) stops the
// run before anything is asked or installed.
TEST_F(SetupCommandLineTest, MutexThatCannotBeMadeStopsTheRun) {
    // A file where the mutex directory belongs keeps the mutex from being made: exit code 1 and no
    // install directory.
    testing_support::WriteFileBytes(root_.path() + "/mutex", "not a directory");
    const SetupRun run = Setup({"install", "--no-start"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.json["reason"].asString(), "instance-check-failed");
    EXPECT_EQ(run.json["message"].asString(), "检查安装程序运行状态失败，请稍后重试");
    EXPECT_TRUE(Contains(run.err, "检查安装程序运行状态失败")) << run.err;
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\Program Files\\zeruvoredur")));
}

}  // namespace
