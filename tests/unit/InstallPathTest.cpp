// The proposed install directory, the checks of a confirmed one and the volumes they ask.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/SmallDisk.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"
#include "ui/InstallPath.h"

namespace {

using platform::DriveType;

class InstallPathTest : public ::testing::Test {
protected:
    // A drive exists when a folder named after its lower-case letter is under drives in the test
    // root; AddDrive('d') makes D: a fixed drive.
    void AddDrive(char letter) { std::filesystem::create_directories(root_.path() + "/drives/" + letter); }
    // dat.ini is text in code page 936.
    void WriteSettings(const std::wstring& text) {
        // The settings file sits in the installer's temporary directory, and WideToChs converts
        // the text to code page 936 before it is written.
        testing_support::WriteFileBytes(root_.Native(platform::GetTempDirectory() + L"dat.ini"), WideToChs(text));
    }

    testing_support::ScopedSystemRoot root_;
};

struct DriveTypeCase {
    const wchar_t* root;
    DriveType expected;
};

TEST_F(InstallPathTest, DriveTypesOfTheMappedDrives) {
    AddDrive('d');
    // A plain file named f stands where a drive folder would be, so F: must still count as having
    // no root directory.
    testing_support::WriteFileBytes(root_.path() + "/drives/f", "not a directory");
    // Only a letter and a colon, with at most one slash or backslash after them, names a drive;
    // longer, shorter or non-letter text is NoRootDir. Z: reads as Remote, although the test made
    // no folder for it.
    const DriveTypeCase cases[] = {
        {L"C:", DriveType::Fixed},      {L"c:\\", DriveType::Fixed},    {L"C:/", DriveType::Fixed},
        {L"D:", DriveType::Fixed},      {L"Z:\\", DriveType::Remote},    {L"E:", DriveType::NoRootDir},
        {L"F:", DriveType::NoRootDir},  {L"Q:\\x", DriveType::NoRootDir}, {L"C:\\Windows", DriveType::NoRootDir},
        {L"", DriveType::NoRootDir},    {L"\\P", DriveType::NoRootDir}, {L"CC", DriveType::NoRootDir},
        {L"1:", DriveType::NoRootDir},  {L"C", DriveType::NoRootDir},
    };
    for (const DriveTypeCase& c : cases) EXPECT_EQ(c.expected, platform::DriveTypeOf(c.root)) << c.root;
}

TEST_F(InstallPathTest, FreeSpaceOnlyOfExistingDrives) {
    platform::DiskSpace space;
    ASSERT_TRUE(platform::DiskFreeSpace(L"C:", &space));
    EXPECT_GT(space.total, 0u);
    // The three figures must nest: what the caller may use is at most the total free space, and
    // the free space is at most the volume's size.
    EXPECT_LE(space.availableToCaller, space.totalFree);
    EXPECT_LE(space.totalFree, space.total);
    EXPECT_FALSE(platform::DiskFreeSpace(L"Q:", &space));
    // Like DriveTypeOf, DiskFreeSpace does not accept a path below a root as a drive.
    EXPECT_FALSE(platform::DiskFreeSpace(L"C:\\Windows", &space));
}

TEST_F(InstallPathTest, FixedDrivesInLetterOrder) {
    AddDrive('e');
    AddDrive('b');
    std::vector<std::wstring> roots;
    for (const DriveFreeSpace& d : FixedDrivesFreeSpace()) roots.push_back(d.root);
    // Only fixed drives are listed, sorted by letter whatever order they were made in; Z:,
    // reported as Remote, is left out.
    EXPECT_EQ((std::vector<std::wstring>{L"B:", L"C:", L"E:"}), roots) << "Z: is the host's, not the machine's";
}

struct MostFreeCase {
    const char* name;
    std::vector<DriveFreeSpace> drives;
    const wchar_t* expected;
};

TEST_F(InstallPathTest, TheDriveWithTheMostFreeMebibytesWins) {
    // On a tie the earlier entry in the list keeps the lead, so a later drive wins only with
    // strictly more free mebibytes: C: 5000 against D: 5000 gives C:, but D: 5001 wins. An empty
    // list gives an empty root.
    const MostFreeCase cases[] = {
        {"TieGoesToTheEarlierLetter", {{L"C:", 5000}, {L"D:", 5000}}, L"C:"},
        {"TieAfterALargerOne", {{L"C:", 10}, {L"D:", 700}, {L"E:", 700}}, L"D:"},
        {"MoreFreeLater", {{L"C:", 5000}, {L"D:", 5001}}, L"D:"},
        // Still a drive: its space check then says what is wrong.
        {"NoFreeMebibyte", {{L"C:", 0}, {L"D:", 0}}, L"C:"},
        {"NoDrive", {}, L""},
    };
    for (const MostFreeCase& c : cases) EXPECT_EQ(c.expected, RootWithMostFreeSpace(c.drives)) << c.name;
}

TEST_F(InstallPathTest, ProposalUnderProgramFilesOfAFixedDrive) {
    // The out-parameters are seeded with junk so the test can show that the call overwrites them;
    // with no dat.ini, installerPath becomes empty.
    std::wstring installerPath = L"junk";
    std::wstring tempDir;
    const std::wstring proposal = ProposeInstallPath(&installerPath, &tempDir);
    const std::wstring suffix = L"\\Program Files\\zeruvoredur";
    ASSERT_GT(proposal.size(), suffix.size());
    // The proposal is a two-character drive root followed by the default folder, so substr(2)
    // drops exactly the drive.
    EXPECT_EQ(suffix, proposal.substr(2)) << "a drive root, then the default folder";
    EXPECT_EQ(platform::DriveType::Fixed, platform::DriveTypeOf(proposal.substr(0, 2)));
    // Only C: exists: the real root file system (Z:) is never proposed, whatever its room.
    EXPECT_EQ(L"C:", proposal.substr(0, 2));
    EXPECT_EQ(L"", installerPath) << "no dat.ini";
    // The second out-parameter reports the temporary directory where dat.ini is looked for.
    EXPECT_EQ(platform::GetTempDirectory(), tempDir);
}

// Every drive nearly full (C: a file system of 512 KiB): the proposal still names C:, and
// confirming it says that space is short, not that the drive is missing.
TEST_F(InstallPathTest, NearlyFullDriveIsProposedAndRefusedForItsSpace) {
    // Mounting a file system needs root, so without it the test is skipped rather than failed.
    if (!testing_support::RunsAsRoot()) GTEST_SKIP() << "needs root to mount a small file system";
    const std::string result = root_.path() + "/result";
    // The work runs in a child process. The child returns 100 when the mount fails, and otherwise
    // writes its findings to a result file that the parent reads after Wait.
    testing_support::ChildProcess child([&] {
        if (!testing_support::MountSmallDisk(root_.path() + "/drives/c", 512 * 1024)) return 100;
        const std::wstring proposal = ProposeInstallPath();
        const PathCheck check = CheckInstallPath(proposal);
        // Four fields are joined by '|'. The empty second field is the message for Ok, so the
        // proposed path itself passes, while the space checks for 693050 bytes and even for -1
        // both fail on the nearly full drive.
        const std::wstring text = proposal + L"|" + PathCheckMessage(check) + L"|" +
                                  PathCheckMessage(CheckInstallSpace(proposal, 693050)) + L"|" +
                                  PathCheckMessage(CheckInstallSpace(proposal, -1));
        testing_support::WriteFileBytes(result, WideToUtf8(text));
        return 0;
    });
    ASSERT_EQ(child.Wait(), 0) << "the small file system could not be mounted";
    EXPECT_EQ(testing_support::ReadFileBytes(result),
              "C:\\Program Files\\zeruvoredur||安装盘符空间不足,点击浏览选择安装路径|安装盘符空间不足,点击浏览选择安装路径");
}

TEST_F(InstallPathTest, DriveWithRoomForThePackagePassesTheSpaceCheck) {
    EXPECT_EQ(PathCheck::Ok, CheckInstallSpace(L"C:\\Program Files\\zeruvoredur", 693050));
    // A path on Z: with nothing required also passes the space check.
    EXPECT_EQ(PathCheck::Ok, CheckInstallSpace(L"Z:\\tmp\\zeruvoredur", 0));
    // No volume holds INT64_MAX bytes, so NoSpace here comes from the size alone.
    EXPECT_EQ(PathCheck::NoSpace, CheckInstallSpace(L"C:\\Program Files\\zeruvoredur", INT64_MAX))
        << "no drive holds that";
}

TEST_F(InstallPathTest, InstallerPathSettingReplacesTheFolder) {
    // The spaces around the InstallerPath value are trimmed, as the expected folder name shows.
    WriteSettings(L"[Installer]\r\nInstallType=0\r\nInstallerPath = 云电脑Beta \r\n");
    const std::wstring settings = platform::GetTempDirectory() + L"dat.ini";
    // The file is marked read-only first, so the test can show that proposing a path clears the
    // attribute.
    ASSERT_TRUE(platform::SetAttributes(settings, platform::kAttrReadOnly));

    std::wstring installerPath;
    const std::wstring proposal = ProposeInstallPath(&installerPath);
    EXPECT_EQ(L"\\Program Files\\云电脑Beta", proposal.substr(2));
    EXPECT_EQ(L"云电脑Beta", installerPath);
    EXPECT_EQ(0u, platform::GetAttributes(settings) & platform::kAttrReadOnly) << "read-only cleared";
}

struct CheckCase {
    const wchar_t* text;
    PathCheck expected;
};

TEST_F(InstallPathTest, ChecksOfTheConfirmedText) {
    AddDrive('d');
    // A drive with nothing after its separator counts as a drive root, and so does D:Games. Text
    // without a leading drive letter, or with an unmapped letter, is NoDrive. Forward slashes and
    // a trailing separator are accepted.
    const CheckCase cases[] = {
        {L"", PathCheck::Empty},
        {L"D:", PathCheck::DriveRoot},
        {L"D:\\", PathCheck::DriveRoot},
        {L"d:/", PathCheck::DriveRoot},
        {L"D:Games", PathCheck::DriveRoot},
        {L"Q:\\x", PathCheck::NoDrive},
        {L"Q:", PathCheck::NoDrive},
        {L"\\Program Files\\zeruvoredur", PathCheck::NoDrive},
        {L"Games\\zeruvoredur", PathCheck::NoDrive},
        {L"D", PathCheck::NoDrive},
        {L"D:\\Games", PathCheck::Ok},
        {L"D:\\Games\\zeruvoredur\\", PathCheck::Ok},
        {L"C:/Apps/x", PathCheck::Ok},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(c.expected, CheckInstallPath(c.text)) << "\"" << c.text << "\"";
}

TEST_F(InstallPathTest, MessagesOfTheChecks) {
    // Each failed check has its own fixed message for the user; Ok maps to the empty string.
    EXPECT_STREQ(L"路径为空，点击浏览选择安装路径", PathCheckMessage(PathCheck::Empty));
    EXPECT_STREQ(L"安装盘符本机上不存在,点击浏览选择安装路径", PathCheckMessage(PathCheck::NoDrive));
    EXPECT_STREQ(L"安装路径不正确，请勿安装在磁盘根目录", PathCheckMessage(PathCheck::DriveRoot));
    EXPECT_STREQ(L"", PathCheckMessage(PathCheck::Ok));
}

struct BrowseCase {
    const wchar_t* chosen;
    const wchar_t* installerPath;
    const wchar_t* expected;
};

TEST_F(InstallPathTest, BrowsedFolderGetsTheProductFolder) {
    // The product folder is appended to the chosen folder, with a separator added only when the
    // chosen text lacks one; a non-empty installerPath replaces the default folder name.
    const BrowseCase cases[] = {
        {L"E:\\", L"", L"E:\\zeruvoredur"},
        {L"E:\\Apps", L"", L"E:\\Apps\\zeruvoredur"},
        {L"E:\\Apps\\", L"云电脑Beta", L"E:\\Apps\\云电脑Beta"},
    };
    for (const BrowseCase& c : cases) EXPECT_EQ(c.expected, BrowsedInstallPath(c.chosen, c.installerPath));
}

}  // namespace
