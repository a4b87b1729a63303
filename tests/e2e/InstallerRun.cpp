/*
 * Runs RunInstaller on a thread of its own against the headless backend while the test plays the
 * user, then reads back what the run left at the server, in the registry and under the root. SetUp
 * sets the wait limits and an exit handler that records requested exit codes under a mutex instead
 * of ending the process; TearDown clears it again. Launch fills a promise with the run's result,
 * and that result is taken once, by Finish or else by TearDown, through WaitForResult. A run that
 * misses its deadline is never joined: Abandon ends what the run started and the server, then
 * leaves the process.
 */
#include "InstallerRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app/Driver.h"
#include "install/Registration.h"
#include "platform/ProcessExit.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/NetNamespace.h"
#include "support/CapturedRun.h"
#include "support/TextUtil.h"
#include "support/WaitUntil.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Generous for a loaded machine, yet within the test's own time limit.
constexpr auto kRunTimeout = std::chrono::seconds(150);
// Bounds each single wait on a window or message box; SetUp hands it to both the scripted user and
// the backend's dialogs.
constexpr auto kUserTimeout = std::chrono::seconds(60);
// A test that failed already does not wait long for a run that may sit in a window.
constexpr auto kAfterFailureTimeout = std::chrono::seconds(10);

}  // namespace

std::string DemoPackage() { return ORVANE_BINARY_DIR "/demo/cloud_pc.7z"; }

std::string DemoFile(const char* name) { return std::string(ORVANE_BINARY_DIR "/demo/package/") + name; }

void InstallerRun::SetUp() {
    ORVANE_REQUIRE_PRIVATE_NETWORK();
    user_.SetTimeout(kUserTimeout);
    session_.backend.SetDialogTimeout(kUserTimeout);
    // The handler runs on the installer's thread, so the list it fills is guarded by the same
    // mutex ExitRequests takes.
    platform::SetExitHandler([this](int code) {
        std::lock_guard<std::mutex> lock(exitMutex_);
        exitRequests_.push_back(code);
    });
}

void InstallerRun::TearDown() {
    // Only a thread not yet joined is waited for: after Finish it is joined, so the promise's
    // future, which can be taken just once, is not asked for again.
    if (run_.joinable()) WaitForResult(HasFailure() ? kAfterFailureTimeout : kRunTimeout);
    // The handler captures this, so it is removed before the fixture is destroyed.
    platform::SetExitHandler(nullptr);
    testing_support::EndProgramsUnder(root_.path());
    server_.Stop();
}

void InstallerRun::StartServer(const std::vector<std::string>& extra, const std::string& package,
                               const std::string& version) {
    std::vector<std::string> args{"--package", package, "--version", version};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.Start(args)) << server_.Output();
}

void InstallerRun::Launch(const std::string& commandLine) {
    ASSERT_FALSE(run_.joinable());
    // commandLine is captured by value, since the caller's string may be gone before the thread
    // reads it.
    run_ = std::thread([this, commandLine] { result_.set_value(RunInstaller(commandLine, session_.backend)); });
}

int InstallerRun::Finish() { return WaitForResult(kRunTimeout); }

int InstallerRun::WaitForResult(std::chrono::seconds timeout) {
    std::future<int> result = result_.get_future();
    // Abandon never returns, so the join below is reached only by a run that has finished.
    if (result.wait_for(timeout) != std::future_status::ready) Abandon();
    run_.join();
    return result.get();
}

std::wstring InstallerRun::InstallWithTheProposal() {
    std::wstring proposal;
    // Polls every 20 ms, up to the user timeout, until the path edit shows a proposal; a missing
    // window ends the wait with an empty proposal, which the expectation below reports.
    testing_support::WaitUntil(
        [&] {
            if (!user_.WaitForWindow(L"InstallWndUI")) return true;  // no window: give up at once
            proposal = user_.Control(L"InstallWndUI", L"path_edit").text;
            return !proposal.empty();
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kUserTimeout),
        std::chrono::milliseconds(20));
    EXPECT_FALSE(proposal.empty()) << "no directory proposed";
    EXPECT_TRUE(user_.Toggle(L"InstallWndUI", L"option"));
    EXPECT_EQ(user_.Click(L"InstallWndUI", L"install"), toolkit::ClickResult::Clicked);
    return JoinPathW(proposal, L"\\");
}

// A run that hangs cannot be joined: report it, end what it started and leave the
// process at once (every test runs in a process of its own).
void InstallerRun::Abandon() {
    std::fprintf(stderr, "the installer run did not end in time\n");
    for (const auto& w : session_.backend.Windows()) {
        if (!w.destroyed) std::fprintf(stderr, "  live window %ls\n", w.className.c_str());
    }
    testing_support::EndProgramsUnder(root_.path());
    server_.Stop();
    // _Exit flushes nothing and runs no destructors, so pending output is written first;
    // destroying the still joinable thread would terminate the process and joining it would hang.
    std::fflush(nullptr);
    std::_Exit(1);
}

// Writes only the two executables and the vendor key under the current user; no uninstall entry is
// made.
void InstallerRun::PlaceInstallation(const std::wstring& dir, const std::wstring& version) {
    const std::string native = Native(dir);
    fs::create_directories(native);
    for (const char* name : {"ovClient.exe", "Uninstaller.exe"}) {
        fs::copy_file(DemoFile(name), native + "/" + name, fs::copy_options::overwrite_existing);
    }
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(platform::RegistryRoot::CurrentUser, kVendorKey), platform::kRegistrySuccess);
    ASSERT_EQ(key.SetString(L"installDir", dir), platform::kRegistrySuccess);
    ASSERT_EQ(key.SetString(L"Start", L"ovClient.exe"), platform::kRegistrySuccess);
    ASSERT_EQ(key.SetString(L"Version", version), platform::kRegistrySuccess);
}

std::vector<std::string> InstallerRun::Events() const {
    std::vector<std::string> events;
    // Field 8 of each accepted report is its event number, kept in the order the server lists the
    // reports.
    for (const Json::Value& report : server_.Reports()) events.push_back(report["fields"][8].asString());
    return events;
}

std::wstring InstallerRun::RegistryValue(bool localMachine, const std::wstring& key, const std::wstring& name) const {
    platform::RegistryKey k;
    const auto root = localMachine ? platform::RegistryRoot::LocalMachine : platform::RegistryRoot::CurrentUser;
    std::wstring value;
    if (k.Open(root, key) != platform::kRegistrySuccess) return value;
    k.QueryString(name, &value);
    return value;
}

bool InstallerRun::ClientStartedFrom(const std::wstring& dir) const {
    // The demo client records its start beside its own executable, with its process id.
    const std::string record = Native(dir) + "/ovClient.started";
    // The demo client writes its record after it starts; it is waited for up to 60 s.
    if (!testing_support::WaitForFile(record, 60000)) return false;
    std::smatch pid;
    const std::string text = testing_support::ReadFileBytes(record);
    if (!std::regex_search(text, pid, std::regex("pid=(\\d+)"))) return false;
    std::vector<platform::ProcessEntry> processes;
    platform::SnapshotProcesses(&processes);
    for (const auto& p : processes) {
        // The pid is compared as text, and the process must also be ovClient.exe, so a pid since
        // taken by another program does not count.
        if (std::to_string(p.id) == pid[1].str()) return p.exeFile == L"ovClient.exe";
    }
    return false;
}

std::vector<int> InstallerRun::ExitRequests() const {
    std::lock_guard<std::mutex> lock(exitMutex_);
    return exitRequests_;
}

bool InstallerRun::AnyWindowEver(const std::wstring& className) const {
    for (const auto& w : session_.backend.Windows()) {
        if (w.className == className) return true;
    }
    return false;
}

}  // namespace e2e
