// The installation job behind the progress window, against the development server in the
// test's own network: the demo package installed, and each way the job can fail.
#include "install/ProcessWnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include "app/Staging.h"
#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "install/ProcessControl.h"
#include "install/Registration.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/ProcessExit.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "support/Archives.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/NetNamespace.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/SmallDrive.h"
#include "support/LogCapture.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"
#include "toolkit/headless/HeadlessSession.h"
#include "ui/CompleteWnd.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// This ends in a backslash; one completion case drops it to check that the client path is still
// joined correctly.
constexpr wchar_t kInstallDir[] = L"C:\\Program Files\\ZeruvoRedur\\";
// The class names by which the scripted user and the headless backend find the two windows.
constexpr wchar_t kProgress[] = L"ProcessWndUI";
constexpr wchar_t kComplete[] = L"CompleteWndUI";
constexpr char kVersion[] = "3.2.1.0";

// Copies the module's DATA resource with this id, or returns empty when there is none. Ids 105 and
// 152 are the dat.ini and NetLink.dat staged in SetUp.
std::string ResourceBytes(int id) {
    platform::ResourceHandle res = platform::FindModuleResource(L"DATA", id);
    if (res == nullptr) return {};
    const void* data = platform::LockModuleResource(platform::LoadModuleResource(res));
    return std::string(static_cast<const char*>(data), platform::SizeofModuleResource(res));
}

std::wstring RegValue(platform::RegistryRoot root, const wchar_t* key, const wchar_t* name) {
    platform::RegistryKey k;
    std::wstring value;
    // The two markers let expectations tell a missing key from a missing value;
    // FailCase.registeredVersion uses both.
    if (k.Open(root, key) != platform::kRegistrySuccess) return L"<no key>";
    if (k.QueryString(name, &value) != platform::kRegistrySuccess) return L"<no value>";
    return value;
}

// What the driver does with the progress window: create it where the previous window
// stood and run it modally, here on a thread of the test's.
class ProgressWindowRun {
public:
    ProgressWindowRun() {
        thread_ = std::thread([this] {
            CProcessWnd* w = CProcessWnd::GetInstance();
            if (w->Create(0, L"Orvane云电脑安装程序", 0x10CE0000, 0x100) == 0) {
                // If creation fails, INT_MIN is set, so Code returns at once instead of waiting
                // out its 60 s.
                code_.set_value(INT_MIN);
                return;
            }
            w->SetIcon(101);
            w->MoveTo(200, 150);
            // RunModal blocks until the window ends; its return value is the code Code() reports.
            code_.set_value(w->RunModal());
        });
    }
    ~ProgressWindowRun() {
        // A zero wait only asks whether the modal loop has already delivered its code.
        if (result_.valid() && result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // A test that failed half-way: let the job and the window end.
            CompleteWnd::GetInstance()->Close(0);
            CProcessWnd::GetInstance()->Close(0);
        }
        // The join comes before ReleaseInstance, so the singleton is not released while its window
        // thread still runs; the next test then gets a fresh window.
        if (thread_.joinable()) thread_.join();
        CProcessWnd::ReleaseInstance();
    }
    // The modal loop's code once it ended (INT_MAX when it did not end in time).
    int Code() {
        // A future's get may be called only once, so each test calls Code at most once.
        if (result_.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return INT_MAX;
        return result_.get();
    }

private:
    // code_ must be declared before result_, whose initializer takes its future; thread_ is
    // assigned only in the constructor body, after both exist.
    std::promise<int> code_;
    std::future<int> result_ = code_.get_future();
    std::thread thread_;
};

class InstallJobTest : public ::testing::Test {
protected:
    // Every job needs the CA bundle and the staged NetLink.dat and dat.ini. Exits go to exits_
    // instead of ending the test program.
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        context_.installDir = kInstallDir;
        ASSERT_TRUE(StageCaBundle());
        ASSERT_TRUE(StageResourceToTemp(L"NetLink.dat", platform::FindModuleResource(L"DATA", 152)));
        ASSERT_TRUE(StageResourceToTemp(L"dat.ini", platform::FindModuleResource(L"DATA", 105)));
        platform::SetExitHandler([this](int code) { exits_.push_back(code); });
    }
    void TearDown() override {
        platform::SetExitHandler(nullptr);
        // The client is ended only when StartedClient has read its process id.
        if (clientPid_ != 0) TerminateProcessById(clientPid_);
    }

    // Serves the package and asks the install service about it, as the check does.
    void Serve(const std::string& package, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--package", package, "--version", kVersion});
        ASSERT_TRUE(server_.Start(args)) << server_.Output();
        ASSERT_TRUE(HttpInstallInfo::Instance()->RequestInstallInfo());
        // Events and EventDetail skip this many reports, so they see only the job's own.
        checkReports_ = server_.Reports().size();  // the check's own (channel, event 9)
    }
    static std::string DemoPackage() { return ORVANE_BINARY_DIR "/demo/cloud_pc.7z"; }

    // The event numbers of the job's reports that the reporting service accepted, in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        const auto reports = server_.Reports();
        for (size_t i = checkReports_; i < reports.size(); ++i) events.push_back(reports[i]["fields"][8].asString());
        return events;
    }
    // The index i counts from the first report of the job, as in Events().
    std::string EventDetail(size_t i) const { return server_.Reports().at(checkReports_ + i)["fields"][9].asString(); }

    // Uses context_.installDir at the time of the call, so tests that change the directory must do
    // so before building paths.
    std::string Native(const std::wstring& name) const { return root_.Native(JoinPathW(context_.installDir, name)); }

    // The client the completion step started: its process id from the demo client's
    // record beside itself; ended again at the end of the test.
    uint32_t StartedClient() {
        const std::string record = Native(L"ovClient.started");
        if (!testing_support::WaitForFile(record)) return 0;
        std::string text;
        // Polls up to 200 times, 10 ms apart (about 2 s), until a space follows "pid=". While
        // there is no "pid=" the inner find starts at npos and fails, so a record still being
        // written is not parsed half-way.
        for (int i = 0; i < 200 && text.find(' ', text.find("pid=")) == std::string::npos; ++i) {
            platform::SleepMs(10);
            text = ReadFileBytes(record);
        }
        const size_t at = text.find("pid=");
        if (at == std::string::npos) return 0;
        // The digits start 4 characters after "pid="; the id is kept for TearDown.
        clientPid_ = static_cast<uint32_t>(std::strtoul(text.c_str() + at + 4, nullptr, 10));
        return clientPid_;
    }

    bool CompletionEverShown() const {
        // True if the backend ever recorded a window of the completion class, whether it is still
        // shown or not.
        for (const auto& w : session_.backend.Windows()) {
            if (w.className == kComplete) return true;
        }
        return false;
    }

    testing_support::ScopedSystemRoot root_;
    toolkit::HeadlessSession session_;
    testing_support::DevServer server_{root_.path()};
    // The installation settings singleton. SetUp sets installDir, and a test may override it
    // before the job starts.
    CUIHelp& context_ = *CUIHelp::GetInstance();
    std::vector<int> exits_;
    uint32_t clientPid_ = 0;
    size_t checkReports_ = 0;
};

TEST_F(InstallJobTest, DemoPackageIsInstalledRegisteredAndStarted) {
    ASSERT_TRUE(fs::exists(DemoPackage()));
    Serve(DemoPackage());
    fs::create_directories(root_.Native(kInstallDir));
    // A package file left by an earlier run must be gone once the installation is done.
    testing_support::WriteFileBytes(Native(L"tmpClient"), "left by an earlier run");
    ProgressWindowRun run;
    toolkit::ScriptedUser& user = session_.user;

    toolkit::HeadlessWindowRecord complete;
    ASSERT_TRUE(user.WaitForWindow(kComplete, &complete));
    EXPECT_EQ(complete.title, L"Orvane云电脑安装程序");
    EXPECT_EQ(complete.iconResource, 101);
    // A 600 x 422 window centred on 1920 x 1040: (1920-600)/2 = 660 and (1040-422)/2 = 309, so the
    // right and bottom edges are 1260 and 731.
    EXPECT_EQ(complete.rect, (toolkit::UiRect{660, 309, 1260, 731})) << "centred on the 1920 x 1040 work area";
    const auto progress = session_.backend.FindWindow(kProgress);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->everShown);
    EXPECT_FALSE(progress->visible) << "hidden before the completion window shows";
    EXPECT_NE(progress->thread, complete.thread) << "the completion window runs on the job's thread";
    EXPECT_EQ(user.Control(kProgress, L"note").text, L"正在解压客户端程序，请稍后...");
    // Events counts only the job's reports: 1 and 2 before the completion step, then 0.
    EXPECT_THAT(Events(), ElementsAre("1", "2", "0"));
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty()) << "the client starts after the window";

    ASSERT_EQ(user.Click(kComplete, L"start"), toolkit::ClickResult::Clicked);
    // The start button ends the progress window's modal loop with 1; the close button gives 8 (see
    // the completion cases).
    EXPECT_EQ(run.Code(), 1);
    EXPECT_TRUE(exits_.empty());
    EXPECT_TRUE(session_.user.MessageBoxes().empty());

    // Files.
    EXPECT_TRUE(fs::is_regular_file(Native(L"ovClient.exe")));
    EXPECT_TRUE(fs::is_regular_file(Native(L"Uninstaller.exe")));
    EXPECT_EQ(ReadFileBytes(Native(L"dat.ini")), ResourceBytes(105));
    EXPECT_EQ(ReadFileBytes(Native(L"NetLink.dat")), ResourceBytes(152));
    EXPECT_FALSE(fs::exists(Native(L"tmpClient")));
    // Registry.
    EXPECT_TRUE(fs::exists(root_.path() + "/registry/HKCU.reg"));
    EXPECT_TRUE(fs::exists(root_.path() + "/registry/HKLM.reg"));
    using platform::RegistryRoot;
    EXPECT_EQ(RegValue(RegistryRoot::CurrentUser, kVendorKey, L"installDir"), kInstallDir);
    EXPECT_EQ(RegValue(RegistryRoot::CurrentUser, kVendorKey, L"Start"), L"ovClient.exe");
    EXPECT_EQ(RegValue(RegistryRoot::CurrentUser, kVendorKey, L"Version"), L"3.2.1.0");
    // A successful installation removes the unfinished mark.
    EXPECT_EQ(RegValue(RegistryRoot::CurrentUser, kVendorKey, kIncompleteValue), L"<no value>");
    EXPECT_EQ(RegValue(RegistryRoot::LocalMachine, kUninstallKey, L"DisplayVersion"), L"3.2.1.0");
    EXPECT_EQ(RegValue(RegistryRoot::LocalMachine, kUninstallKey, L"UninstallString"),
              std::wstring(kInstallDir) + L"Uninstaller.exe");
    // Shortcuts.
    for (platform::SpecialFolder folder : {platform::SpecialFolder::Programs, platform::SpecialFolder::Desktop}) {
        EXPECT_TRUE(fs::is_regular_file(root_.Native(platform::GetSpecialFolder(folder) + L"\\Orvane云电脑.lnk")));
    }
    // The client, started from the install directory.
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, std::wstring(kInstallDir) + L"ovClient.exe");
    EXPECT_EQ(opens[0].parameters, L"");
    EXPECT_EQ(opens[0].show, 5);
    // The demo client writes its record beside itself, so a pid proves it really ran from the
    // install directory.
    EXPECT_NE(StartedClient(), 0u) << "the demo client did not record its start";
}

struct LeaveCase {
    const char* name;
    const wchar_t* installDir;
    std::function<bool(toolkit::ScriptedUser&)> leave;
    bool clientStarts;
    int progressCode;
};

// gtest prints this name for a case instead of the struct's raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class InstallJobCompletion : public InstallJobTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(InstallJobCompletion, StartsTheClientUnlessTheCloseButtonEndedTheInstaller) {
    const LeaveCase& c = GetParam();
    context_.installDir = c.installDir;
    Serve(DemoPackage());
    ProgressWindowRun run;
    ASSERT_TRUE(session_.user.WaitForWindow(kComplete));
    // Escape and the system close both start the client and end the loop with 1. The close button
    // starts nothing, ends the loop with 8, and makes the installer exit with 0.
    ASSERT_TRUE(c.leave(session_.user));
    EXPECT_EQ(run.Code(), c.progressCode);
    const auto opens = toolkit::ScriptedUser::ShellOpens();
    if (c.clientStarts) {
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].target, L"C:\\Program Files\\ZeruvoRedur\\ovClient.exe");
        EXPECT_NE(StartedClient(), 0u);
        EXPECT_TRUE(exits_.empty());
    } else {
        EXPECT_TRUE(opens.empty());
        EXPECT_THAT(exits_, ElementsAre(0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Completion, InstallJobCompletion,
    ::testing::Values(
        LeaveCase{"Escape", kInstallDir, [](toolkit::ScriptedUser& u) { return u.PressEscape(kComplete); }, true, 1},
        LeaveCase{"SystemCloseWithoutTrailingBackslash", L"C:\\Program Files\\ZeruvoRedur",
                  [](toolkit::ScriptedUser& u) { return u.SystemClose(kComplete); }, true, 1},
        LeaveCase{"CloseButton", kInstallDir,
                  [](toolkit::ScriptedUser& u) { return u.Click(kComplete, L"closebtn") == toolkit::ClickResult::Clicked; },
                  false, 8}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Each way the job fails: the error box, the events so far, no completion window, no
// client, no event 0.
struct FailCase {
    const char* name;
    std::vector<std::string> serverArgs;
    bool notAnArchive = false;     // serve random bytes (their CRC announced correctly)
    bool blockInstallDir = false;  // a file where the install directory should be
    bool withoutScheme = false;    // the download address loses its "https://"
    // Directories (native, under the system root) where a file should be written, each
    // holding a user's file that must survive.
    std::vector<std::string> dirsInTheWay;
    // Expected prefixes of the error boxes' texts, in the order shown.
    std::vector<std::wstring> boxes;
    // The job's events, counted after the check's own reports.
    std::vector<std::string> events;
    // Whether tmpClient, the downloaded package, is still there after the failure.
    bool packageStays = false;
    const wchar_t* registeredVersion = L"<no key>";
    bool marked = false;  // the installation's files were touched: it stays marked unfinished
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class InstallJobFailure : public InstallJobTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(InstallJobFailure, EndsWithItsErrorBoxAndReportsWhatHappened) {
    const FailCase& c = GetParam();
    std::string package = DemoPackage();
    if (c.notAnArchive) {
        package = root_.path() + "/serve/cloud_pc.7z";
        fs::create_directories(root_.path() + "/serve");
        testing_support::WriteTestPackage(package, 200 * 1024 + 1);
    }
    if (c.blockInstallDir) {
        // A file at the install directory's path makes creating the directory fail.
        testing_support::WriteFileBytes(root_.Native(L"C:\\Program Files\\ZeruvoRedur"), "a file");
    }
    for (const std::string& dir : c.dirsInTheWay) {
        // A directory occupying a name the job must write to makes that write fail; its keep file
        // must survive.
        fs::create_directories(root_.path() + "/" + dir);
        testing_support::WriteFileBytes(root_.path() + "/" + dir + "/keep", "a user's file");
    }
    Serve(package, c.serverArgs);
    if (c.withoutScheme) {
        std::wstring& url = HttpInstallInfo::Instance()->package.downUrl;
        url = url.substr(url.find(L"://") + 3);
    }
    // Every error box is answered Ok at once, so the job can end instead of waiting on it.
    session_.backend.SetAutoAnswer(platform::DialogResult::Ok);
    ProgressWindowRun run;
    // Every failure ends the modal loop with -1.
    EXPECT_EQ(run.Code(), -1);

    std::vector<std::wstring> texts;
    for (const auto& box : session_.user.MessageBoxes()) {
        texts.push_back(box.request.text);
        EXPECT_EQ(box.request.caption, L"错误");
        EXPECT_EQ(box.request.icon, platform::DialogIcon::Error);
    }
    ASSERT_EQ(texts.size(), c.boxes.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // rfind with position 0 tests for a prefix, since texts such as the errno box carry a
        // variable tail.
        EXPECT_EQ(texts[i].rfind(c.boxes[i], 0), 0u) << "box " << i << ": " << WideToUtf8(texts[i]);
    }
    EXPECT_THAT(Events(), ElementsAreArray(c.events));
    const std::string last = c.events.empty() ? "" : c.events.back();
    // When the job stops at event 5 or 6, its detail must be a whole number from 0 to 100, the
    // percentage shown at that moment.
    if (last == "5" || last == "6") {
        const std::string detail = EventDetail(c.events.size() - 1);
        EXPECT_TRUE(!detail.empty() && detail.find_first_not_of("0123456789") == std::string::npos &&
                    std::stoi(detail) <= 100)
            << "the percentage shown: " << detail;
    }
    EXPECT_FALSE(CompletionEverShown());
    EXPECT_TRUE(toolkit::ScriptedUser::ShellOpens().empty());
    EXPECT_EQ(RegValue(platform::RegistryRoot::CurrentUser, kVendorKey, L"Version"), c.registeredVersion);
    // The unfinished mark must be "1" exactly in the cases that touched the installation's files.
    EXPECT_EQ(RegValue(platform::RegistryRoot::CurrentUser, kVendorKey, kIncompleteValue) == L"1", c.marked);
    EXPECT_EQ(fs::exists(Native(L"tmpClient")), c.packageStays);
    for (const std::string& dir : c.dirsInTheWay) EXPECT_TRUE(fs::is_regular_file(root_.path() + "/" + dir + "/keep"));
}

// The install directory as a path under the system root, used to put directories in the way of the
// files the job writes.
constexpr char kInstallNative[] = "drives/c/Program Files/ZeruvoRedur/";

// Builds the failures that come after a good download and CRC check: events 1 and 2, then a single
// error box.
FailCase Blocked(const char* name, std::vector<std::string> dirs, const wchar_t* box, bool packageStays,
                 const wchar_t* registeredVersion, bool marked) {
    FailCase c{name, {}};
    c.dirsInTheWay = std::move(dirs);
    c.boxes = {box};
    c.events = {"1", "2"};
    c.packageStays = packageStays;
    c.registeredVersion = registeredVersion;
    c.marked = marked;
    return c;
}

// CrcMismatch and AddressWithoutScheme end the same way: a CRC box after event 6. A blocked
// package write shows two boxes, its errno first. Only the vendor-key case leaves no mark, since
// the mark itself cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Failures, InstallJobFailure,
    ::testing::Values(
        FailCase{"CrcMismatch", {"--fault", "wrong-crc"}, false, false, false, {}, {L"client校验crc失败"},
                 {"1", "2", "6"}, true},
        FailCase{"InstallDirCannotBeCreated", {}, false, true, false, {}, {L"创建安装目录失败"}, {}, false},
        // A directory named like the package is not the package: it stays, with its content.
        FailCase{"PackageCannotBeWritten", {}, false, false, false, {std::string(kInstallNative) + "tmpClient"},
                 {L"open file write failed errno:", L"https下载客户端失败"}, {"1", "5"}, true},
        FailCase{"PackageCannotBeWrittenWithoutScheme", {}, false, false, true,
                 {std::string(kInstallNative) + "tmpClient"}, {L"open file write failed errno:", L"http下载客户端失败"},
                 {"1", "5"}, true},
        FailCase{"PackageNotFound", {"--fault", "package-404"}, false, false, false, {}, {L"https下载客户端失败"},
                 {"1", "5"}, true},
        FailCase{"AddressWithoutScheme", {}, false, false, true, {}, {L"client校验crc失败"}, {"1", "2", "6"}, true},
        FailCase{"PackageNotAnArchive", {}, true, false, false, {}, {L"解压客户端失败"}, {"1", "2"}, true,
                 L"<no value>", true},
        Blocked("DatIniCannotBeWritten", {std::string(kInstallNative) + "dat.ini"}, L"写入dat.ini失败", true,
                L"<no value>", true),
        // Not even the mark can be set: the installation's files are never touched.
        Blocked("VendorKeyCannotBeWritten", {"registry/HKCU.reg"}, L"写入注册表安装信息失败", true, L"<no key>",
                false),
        Blocked("UninstallEntryCannotBeWritten", {"registry/HKLM.reg"}, L"写入注册表卸载信息失败", true,
                L"3.2.1.0", true),
        Blocked("NetLinkCannotBeWritten", {std::string(kInstallNative) + "NetLink.dat"}, L"写入NetLink.dat失败",
                false, L"3.2.1.0", true)),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// The job's stages as a front end sees them, with the unfinished-installation mark read
// at each: before the first item is unpacked and when the shortcuts have been made (the
// registry entries come next).
class MarkWatchingUi : public JobUi {
public:
    void SetNote(const std::wstring&) override {}
    void DownloadProgress(uint64_t, uint64_t) override {}
    void ExtractProgress(unsigned) override {}
    void ExtractItem(unsigned item, unsigned) override {
        // Item 0 is the first one unpacked, so the mark is read before any installed file is
        // replaced.
        if (item == 0) markAtFirstItem = Mark();
    }
    int Percent() const override { return 0; }
    // The shortcut name is read after the shortcuts exist and before the registry entries are
    // written.
    void ShortcutNameRead(const std::wstring&) override { markBeforeRegistration = Mark(); }

    static std::wstring Mark() {
        // Returns "1" while the mark is set and "<no value>" once it is removed.
        return RegValue(platform::RegistryRoot::CurrentUser, kVendorKey, kIncompleteValue);
    }
    std::wstring markAtFirstItem;
    std::wstring markBeforeRegistration;
};

TEST_F(InstallJobTest, InstallationIsMarkedUnfinishedWhileItsFilesAndEntriesAreWritten) {
    Serve(DemoPackage());
    // A current installation being repaired.
    platform::RegistryKey vendor;
    // A vendor key with a version already present makes this run a repair of a current
    // installation.
    ASSERT_EQ(vendor.Create(platform::RegistryRoot::CurrentUser, kVendorKey), platform::kRegistrySuccess);
    ASSERT_EQ(vendor.SetString(L"Version", L"3.2.1.0"), platform::kRegistrySuccess);
    MarkWatchingUi ui;
    // The job runs directly against this front end, with no window.
    ASSERT_EQ(RunInstallJob(ui), JobResult::Done);
    EXPECT_EQ(ui.markAtFirstItem, L"1");
    EXPECT_EQ(ui.markBeforeRegistration, L"1");
    // Once the job is done, the mark is gone again.
    EXPECT_EQ(MarkWatchingUi::Mark(), L"<no value>");
}

// Room for the unpacked package is judged from the archive's header before the client is
// ended or any file of the installation is touched. Four items of 8 MiB on a 48 MiB drive:
// over an earlier installation of the same four files only the largest replaced item's
// room is needed; beside 32 MiB of the user's own files all 32 MiB are, and they are not
// there.
struct SpaceCase {
    const char* name;
    bool earlierInstallation;
    bool fits;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class ExtractionSpace : public InstallJobTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(ExtractionSpace, IsJudgedBeforeAnythingIsTouched) {
    const SpaceCase& c = GetParam();
    testing_support::LogCapture log(root_);
    const std::string drive = root_.Native(L"D:\\");
    fs::create_directories(drive);
    std::string why;
    // The test is skipped, with the reason, when no 48 MiB drive can be mounted here.
    if (!testing_support::MountSmallDrive(drive, 48u << 20, &why)) GTEST_SKIP() << why;
    context_.installDir = L"D:\\Orvane\\";
    fs::create_directories(Native(L""));
    std::vector<testing_support::CraftedItem> items;
    // Four items of 8 MiB each: 32 MiB, or 33554432 bytes, in total.
    for (int i = 0; i < 4; ++i) items.push_back({"part" + std::to_string(i) + ".bin", std::string(8u << 20, 'n')});
    const std::string package = root_.path() + "/serve/cloud_pc.7z";
    fs::create_directories(root_.path() + "/serve");
    ASSERT_TRUE(testing_support::WriteCraftedArchive(package, items));
    const std::string old(8u << 20, 'o');
    for (const auto& item : items) {
        // Over an earlier installation, the four old 8 MiB files fill 32 of 48 MiB. Only the
        // largest replaced item's 8 MiB is needed, and that fits.
        if (c.earlierInstallation) testing_support::WriteFileBytes(Native(Utf8ToWide(item.name)), old);
    }
    // Beside 32 MiB of the user's files, all 33554432 bytes are needed and less than 16 MiB is
    // free, so unpacking is refused.
    if (!c.earlierInstallation) testing_support::WriteFileBytes(Native(L"user.dat"), std::string(32u << 20, 'u'));
    Serve(package);
    session_.backend.SetAutoAnswer(platform::DialogResult::Ok);

    ProgressWindowRun run;
    if (c.fits) {
        ASSERT_TRUE(session_.user.WaitForWindow(kComplete));
        ASSERT_EQ(session_.user.Click(kComplete, L"closebtn"), toolkit::ClickResult::Clicked);
        EXPECT_EQ(run.Code(), 8);
        // The last item replaced the earlier file's content.
        EXPECT_EQ(ReadFileBytes(Native(L"part3.bin")), items[3].content);
        return;
    }
    EXPECT_EQ(run.Code(), -1);
    ASSERT_EQ(session_.user.MessageBoxes().size(), 1u);
    EXPECT_EQ(session_.user.MessageBoxes()[0].request.text, L"解压客户端失败");
    EXPECT_THAT(Events(), ElementsAre("1", "2"));
    EXPECT_TRUE(log.Contains(L"unpacking needs 33554432 bytes, drive D: has ")) << WideToUtf8(log.Text());
    // The check fails before anything is unpacked, and the user's file keeps its full size.
    EXPECT_FALSE(fs::exists(Native(L"part0.bin")));
    EXPECT_EQ(fs::file_size(Native(L"user.dat")), 32u << 20);
}

INSTANTIATE_TEST_SUITE_P(Drive, ExtractionSpace,
                         ::testing::Values(SpaceCase{"OverAnEarlierInstallation", true, true},
                                           SpaceCase{"BesideTheUsersFiles", false, false}),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// The user closes the progress window while the job runs: the job's later updates find no
// window and are dropped, the installation still finishes and offers the client.
TEST_F(InstallJobTest, ProgressWindowClosedByTheUserLetsTheJobFinish) {
    Serve(DemoPackage());
    ProgressWindowRun run;
    ASSERT_TRUE(session_.user.WaitForWindow(kProgress));
    // The close waits on the window's thread for the job, so it is made from a thread of
    // its own while the test goes on playing the user.
    auto closed = std::async(std::launch::async, [this] { return session_.user.SystemClose(kProgress); });
    ASSERT_TRUE(session_.user.WaitForWindow(kComplete));
    ASSERT_EQ(session_.user.Click(kComplete, L"start"), toolkit::ClickResult::Clicked);
    // The close returns true only once the job has finished, after the completion window's start
    // was clicked.
    EXPECT_TRUE(closed.get());
    // A progress window closed by the user ends its loop with 0, not with 1 as after a normal
    // completion.
    EXPECT_EQ(run.Code(), 0);
    EXPECT_TRUE(session_.user.MessageBoxes().empty());
    EXPECT_THAT(Events(), ElementsAre("1", "2", "0"));
    EXPECT_TRUE(fs::is_regular_file(Native(L"ovClient.exe")));
    EXPECT_NE(StartedClient(), 0u);
}

// Clients still running from the install directory are ended before their file is
// unpacked again: the system refuses to replace an executable that a process runs.
TEST_F(InstallJobTest, RunningClientsAreEndedBeforeTheExtraction) {
    // The process id in the name keeps these clients apart from those of any other test process.
    const std::wstring exe = L"ovClient-" + std::to_wstring(platform::CurrentProcessId()) + L".exe";
    context_.clientExe = exe;
    const std::string package = root_.path() + "/serve/cloud_pc.7z";
    const std::string content = "the new client\n";
    fs::create_directories(root_.path() + "/serve");
    ASSERT_TRUE(testing_support::WriteCraftedArchive(package, {{WideToUtf8(exe), content}}));
    fs::create_directories(root_.Native(kInstallDir));
    // A copy of /bin/sleep, run with 60 seconds, stands in the client's file and stays running
    // until the job ends it.
    fs::copy_file("/bin/sleep", Native(exe));
    std::vector<std::unique_ptr<testing_support::RunningProgram>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<testing_support::RunningProgram>(
            Native(exe), std::vector<std::string>{Native(exe), "60"}));
        ASSERT_TRUE(clients.back()->WaitUntilStarted(5000));
    }
    Serve(package);

    ProgressWindowRun run;
    ASSERT_TRUE(session_.user.WaitForWindow(kComplete)) << "no completion window; boxes: " << session_.user.MessageBoxes().size()
                                                        << "\n" << testing_support::DescribeProcesses({WideToUtf8(exe)});
    for (auto& client : clients) {
        EXPECT_FALSE(client->Running());
        // Both copies were ended with SIGKILL before the new file was unpacked over them.
        EXPECT_TRUE(client->KilledBySigkill());
    }
    // The running executable's file now holds the archive's content.
    EXPECT_EQ(ReadFileBytes(Native(exe)), content);
    ASSERT_EQ(session_.user.Click(kComplete, L"start"), toolkit::ClickResult::Clicked);
    EXPECT_EQ(run.Code(), 1);
    EXPECT_THAT(Events(), ElementsAre("1", "2", "0"));
}

}  // namespace
