/*
 * Runs the built demo package through the engine's steps inside a scoped system root. The first
 * test extracts it, starts its client, finds and ends that client, registers the installation, and
 * then runs the uninstaller with callbyinstall; the uninstaller's log and the file system show
 * what was removed. The second test checks that a folder which already held user files keeps them.
 * The third test checks that any other argument makes the uninstaller exit with 2 and leave itself
 * in place. Windows-style paths are turned into real paths through root.Native.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/UIHelp.h"
#include "comm/HttpInstallInfo.h"
#include "install/Extract7z.h"
#include "install/ProcessControl.h"
#include "install/Registration.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/FileUtil.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using ::testing::HasSubstr;

// The trailing backslash matters, because the client and uninstaller paths are built by appending
// file names directly.
constexpr wchar_t kInstallDir[] = L"C:\\Program Files\\ZeruvoRedur\\";

// Each wait in this file gets ten seconds.
bool WaitFor(const std::function<bool()>& condition) {
    return testing_support::WaitUntil(condition, std::chrono::seconds(10));
}

// The demo package goes through the installation steps of this engine: unpacked, its
// client started, found and ended, the installation registered, and its uninstaller
// removing all of it again.
TEST(DemoPackageTest, InstallRunEndAndUninstall) {
    ScopedSystemRoot root;
    // The singleton is reset before its fields are set, so no state from an earlier test in this
    // process remains.
    CUIHelp::ResetForTesting();
    CUIHelp::GetInstance()->installDir = kInstallDir;
    HttpInstallInfo::Instance()->package.version = L"1.0.0.0";
    fs::create_directories(root.Native(kInstallDir));
    const std::wstring package = platform::FromNativePath(ORVANE_BINARY_DIR "/demo/cloud_pc.7z");
    ASSERT_TRUE(IsFile(package));

    ::testing::internal::CaptureStdout();
    const int extracted = Extract7zArchive(package.c_str(), kInstallDir, nullptr);
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, extracted) << output;
    const std::wstring client = std::wstring(kInstallDir) + L"ovClient.exe";
    const std::wstring uninstaller = std::wstring(kInstallDir) + L"Uninstaller.exe";
    ASSERT_TRUE(IsFile(client));
    ASSERT_TRUE(IsFile(uninstaller));

    // The client starts from the install directory and records it.
    ASSERT_TRUE(platform::ShellOpen(client, L"", L"", platform::ShowState::Show));
    const std::string record = root.Native(std::wstring(kInstallDir) + L"ovClient.started");
    // A non-empty record shows that the client has started writing it.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record) && !ReadFileBytes(record).empty(); }));
    // It runs under its name (the id from its record: a client of another test may run too)
    // and is ended like a running client before an upgrade.
    std::string text;
    // Waits for a full line, because the record can be seen while it is only partly written.
    ASSERT_TRUE(WaitFor([&] { return (text = ReadFileBytes(record)).find('\n') != std::string::npos; }));
    const size_t at = text.find("started pid=");
    ASSERT_NE(std::string::npos, at) << text;
    // 12 is the length of "started pid="; stoul stops at the first non-digit, so "started
    // pid=4711\n" gives 4711.
    const auto pid = static_cast<uint32_t>(std::stoul(text.substr(at + 12)));
    // Matches by id and then checks the executable name, so a client started by another test with
    // a different id never counts.
    auto listedAsClient = [pid] {
        std::vector<platform::ProcessEntry> processes;
        platform::SnapshotProcesses(&processes);
        for (const auto& p : processes) {
            if (p.id == pid) return p.exeFile == L"ovClient.exe";
        }
        return false;
    };
    ASSERT_TRUE(listedAsClient()) << testing_support::DescribeProcesses({"ovClient.exe"});
    // The upper-case name means the lookup has to match regardless of case.
    EXPECT_NE(0u, FindProcessByName(L"OVCLIENT.EXE")) << testing_support::DescribeProcesses({"ovClient.exe"});
    EXPECT_NE(0, TerminateProcessById(pid));
    // Checked at once, with no wait, after the termination call.
    EXPECT_FALSE(listedAsClient());

    // This is the same DATA resource 105 that CommFixture stages as dat.ini.
    ASSERT_TRUE(CopyDatIniToInstallDir(platform::FindModuleResource(L"DATA", 105)));
    std::wstring shortcutName;
    CreateShortcuts(shortcutName);
    ASSERT_EQ(RegistrationResult::Written, RegisterInstallation());
    const std::wstring desktopLink = platform::GetSpecialFolder(platform::SpecialFolder::Desktop) + L"\\Orvane云电脑.lnk";
    ASSERT_TRUE(IsFile(desktopLink));

    // The hand-off: the uninstaller started as the installer starts it.
    ASSERT_TRUE(platform::ShellOpen(uninstaller, L"callbyinstall", L"", platform::ShowState::Hide));
    const std::string log = root.Native(platform::GetTempDirectory() + L"Uninstaller.log");
    // A non-empty log is taken as the sign that the uninstaller has run; the checks below rely on
    // it having finished by then.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(log) && !ReadFileBytes(log).empty(); }));
    EXPECT_FALSE(fs::exists(root.Native(kInstallDir)));
    EXPECT_FALSE(IsFile(desktopLink));
    EXPECT_FALSE(IsFile(platform::GetSpecialFolder(platform::SpecialFolder::Programs) + L"\\Orvane云电脑.lnk"));
    platform::RegistryKey key;
    // Both registry keys must be gone; kRegistryNotFound separates absence from other open
    // failures.
    EXPECT_EQ(platform::kRegistryNotFound, key.Open(platform::RegistryRoot::CurrentUser, kVendorKey));
    EXPECT_EQ(platform::kRegistryNotFound, key.Open(platform::RegistryRoot::LocalMachine, kUninstallKey));
    const std::string steps = ReadFileBytes(log);
    EXPECT_THAT(steps, HasSubstr("remove key HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ: done"));
    EXPECT_THAT(steps, HasSubstr("remove file C:\\Program Files\\ZeruvoRedur\\ovClient.exe: done"));
    EXPECT_THAT(steps, HasSubstr("remove directory C:\\Program Files\\ZeruvoRedur: done"));
    // No step may report a failure, not only the steps named above.
    EXPECT_THAT(steps, ::testing::Not(HasSubstr("failed")));
}

// Installed into a folder that already held the user's own files, the client is removed
// and the user's files stay, with the folder that holds them.
TEST(DemoPackageTest, UninstallerRemovesOnlyWhatTheInstallationPutThere) {
    ScopedSystemRoot root;
    const std::wstring dir = L"C:\\Users\\user\\Documents\\";
    const std::string native = root.Native(dir);
    // The user's files, one of them in a subfolder, are placed before extraction, so the folder
    // and both files must survive.
    fs::create_directories(native + "photos");
    testing_support::WriteFileBytes(native + "notes.txt", "mine");
    testing_support::WriteFileBytes(native + "photos/a.jpg", "mine too");
    const std::wstring package = platform::FromNativePath(ORVANE_BINARY_DIR "/demo/cloud_pc.7z");
    ::testing::internal::CaptureStdout();
    const int extracted = Extract7zArchive(package.c_str(), dir.c_str(), nullptr);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, extracted);
    // A minimal dat.ini in the install folder, which the uninstaller is expected to remove.
    testing_support::WriteFileBytes(native + "dat.ini", "[Installer]\r\n");
    // A read-only client must still be removed.
    ASSERT_TRUE(platform::SetAttributes(dir + L"ovClient.exe", platform::kAttrReadOnly));

    const std::string uninstaller = native + "Uninstaller.exe";
    // Run directly rather than through ShellOpen, so its exit code can be checked.
    testing_support::RunningProgram run(uninstaller, {uninstaller, "callbyinstall"});
    ASSERT_EQ(0, run.Wait(10000));
    for (const char* gone : {"ovClient.exe", "Uninstaller.exe", "dat.ini"}) {
        EXPECT_FALSE(fs::exists(native + gone)) << gone;
    }
    EXPECT_EQ("mine", ReadFileBytes(native + "notes.txt"));
    EXPECT_EQ("mine too", ReadFileBytes(native + "photos/a.jpg"));
    const std::string steps = ReadFileBytes(root.Native(platform::GetTempDirectory() + L"Uninstaller.log"));
    // The folder is reported as kept because the user's files are still in it.
    EXPECT_THAT(steps, HasSubstr("remove directory C:\\Users\\user\\Documents: kept, not empty"));
    EXPECT_THAT(steps, ::testing::Not(HasSubstr("failed")));
}

TEST(DemoPackageTest, UninstallerWithoutTheHandOffArgumentDoesNothing) {
    ScopedSystemRoot root;
    const std::string program = ORVANE_BINARY_DIR "/demo/package/Uninstaller.exe";
    // A copy under the root's drives/c tree, so that afterwards the test can check that the
    // program's own file still exists.
    const std::string copy = root.path() + "/drives/c/Client/Uninstaller.exe";
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy_file(program, copy);
    testing_support::RunningProgram uninstaller(copy, {copy, "uninstall"});
    // Exit code 2 for any argument other than callbyinstall.
    EXPECT_EQ(2, uninstaller.Wait(10000));
    EXPECT_TRUE(fs::exists(copy));
}

}  // namespace
