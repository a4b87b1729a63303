/*
 * Tests the install-directory argument in two stages. CheckInstallDirText judges the text alone
 * and returns a verdict with ok, a reason code, the text with its separators normalised, a message
 * and a caption. CheckInstallDirArgument adds a trial on the file system under a scoped system
 * root. The table test ties every reason code to a piece of its message and to its caption. The
 * later tests show that the trial leaves behind no folder it made, and that it reports a file in
 * the way or a name the host file system cannot hold.
 */
#include "cli/InstallDirArgument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own ScopedSystemRoot, and Native() turns a drive path such as C:\Apps into a
// host path under it, so files made by one test stay in that test's root.
class InstallDirArgumentTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root_;
};

TEST_F(InstallDirArgumentTest, TextsWindowsRefusesAreRefusedWithTheirReason) {
    struct Case {
        std::wstring text;
        const char* reason;    // empty: accepted
        std::wstring dir;      // as the installer goes on with it
        std::wstring saying;   // a part of the message
    };
    // 256 characters is one more than the 255-character name that the table accepts under C:\Apps,
    // so this row hits dir-name-too-long.
    const std::wstring longName(256, L'a');
    const Case cases[] = {
        // The install options' own checks keep their own text.
        {L"", "dir-empty", L"", L"路径为空"},
        {L"Q:\\Apps", "dir-no-drive", L"Q:\\Apps", L"安装盘符本机上不存在"},
        {L"\\\\server\\share\\Orvane", "dir-no-drive", L"\\\\server\\share\\Orvane", L"安装盘符本机上不存在"},
        {L"C:", "dir-drive-root", L"C:", L"请勿安装在磁盘根目录"},
        {L"C:/", "dir-drive-root", L"C:\\", L"请勿安装在磁盘根目录"},
        {L"C:Apps", "dir-not-full-path", L"C:Apps", L"write it as C:\\Apps"},
        // '/' is a separator; doubled separators count as one.
        {L"C:/Apps/Orvane云电脑", "", L"C:\\Apps\\Orvane云电脑", L""},
        {L"C:\\\\Apps//Orvane\\", "", L"C:\\Apps\\Orvane\\", L""},
        {L"C:\\Apps\\" + std::wstring(255, L'a'), "", L"C:\\Apps\\" + std::wstring(255, L'a'), L""},
        {L"C:\\Apps\\.hidden", "", L"C:\\Apps\\.hidden", L""},
        {L"C:\\Apps\\CONSOLE", "", L"C:\\Apps\\CONSOLE", L""},
        // What Windows refuses after the drive.
        {L"C:\\Apps\\a<b", "dir-bad-character", L"C:\\Apps\\a<b", L"'<' cannot be part of a Windows path"},
        {L"C:\\Apps\\a>b", "dir-bad-character", L"C:\\Apps\\a>b", L"'>'"},
        {L"C:\\Apps\\a:b", "dir-bad-character", L"C:\\Apps\\a:b", L"':'"},
        {L"C:\\Apps\\a\"b", "dir-bad-character", L"C:\\Apps\\a\"b", L"'\"'"},
        {L"C:\\Apps\\a|b", "dir-bad-character", L"C:\\Apps\\a|b", L"'|'"},
        {L"C:\\Apps\\a?b", "dir-bad-character", L"C:\\Apps\\a?b", L"'?'"},
        {L"C:\\Apps\\*", "dir-bad-character", L"C:\\Apps\\*", L"'*'"},
        {L"C:\\Apps\\a\tb", "dir-bad-character", L"C:\\Apps\\a\tb", L"control character"},
        {L"C:\\CON\\Orvane", "dir-reserved-name", L"C:\\CON\\Orvane", L"'CON' is a device name"},
        {L"C:\\Apps\\nul", "dir-reserved-name", L"C:\\Apps\\nul", L"device name"},
        {L"C:\\Apps\\com1.txt", "dir-reserved-name", L"C:\\Apps\\com1.txt", L"device name"},
        {L"C:\\Apps\\LPT9", "dir-reserved-name", L"C:\\Apps\\LPT9", L"device name"},
        {L"C:\\Apps\\Prn\\x", "dir-reserved-name", L"C:\\Apps\\Prn\\x", L"device name"},
        {L"C:\\Apps.\\Orvane", "dir-bad-ending", L"C:\\Apps.\\Orvane", L"'Apps.' ends in a dot"},
        {L"C:\\Apps\\Orvane ", "dir-bad-ending", L"C:\\Apps\\Orvane ", L"ends in a space"},
        {L"C:\\Apps\\..\\Orvane", "dir-relative-part", L"C:\\Apps\\..\\Orvane", L"'..'"},
        {L"C:\\.\\Orvane", "dir-relative-part", L"C:\\.\\Orvane", L"'.'"},
        {L"C:\\Apps\\" + longName, "dir-name-too-long", L"C:\\Apps\\" + longName, L"256 characters long"},
    };
    // SCOPED_TRACE labels every failure inside the loop with the input text as UTF-8, so a failing
    // row can be told apart from the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        const InstallDirVerdict v = CheckInstallDirText(c.text);
        // ok must agree with the reason: an accepted text carries an empty reason code, and a
        // refused one carries a code.
        EXPECT_EQ(v.ok, std::string(c.reason).empty());
        EXPECT_EQ(v.reason, c.reason);
        EXPECT_EQ(v.dir, c.dir);
        // Accepted rows expect an empty saying, and find of an empty string returns 0, so for them
        // this check passes whatever the message is.
        EXPECT_NE(v.message.find(c.saying), std::wstring::npos) << WideToUtf8(v.message);
        // Only the three checks shared with the install options (empty, no drive, drive root)
        // carry the caption; every reason found only here leaves it empty.
        if (v.reason.starts_with("dir-empty") || v.reason == "dir-no-drive" || v.reason == "dir-drive-root") {
            EXPECT_EQ(v.caption, L"错误提示");
        } else {
            EXPECT_TRUE(v.caption.empty());
        }
    }
}

// The trial makes the missing folders and takes them away again; what was there stays.
TEST_F(InstallDirArgumentTest, TrialLeavesTheFileSystemAsItWas) {
    // Only C:\Apps exists beforehand, so the trial has to create both folders below it before it
    // can judge them.
    fs::create_directories(root_.Native(L"C:\\Apps"));
    const InstallDirVerdict v = CheckInstallDirArgument(L"C:/Apps/Orvane/Client");
    EXPECT_TRUE(v.ok) << WideToUtf8(v.message);
    EXPECT_EQ(v.dir, L"C:\\Apps\\Orvane\\Client");
    // The folder that was there before survives, and the first folder the trial created is gone,
    // so its child is gone too.
    EXPECT_TRUE(fs::is_directory(root_.Native(L"C:\\Apps")));
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\Apps\\Orvane")));
}

TEST_F(InstallDirArgumentTest, FileInTheWayIsReported) {
    // A plain file sits where the folder should be, so both the path itself and a path below it
    // must be refused as dir-is-file, and the message names the file.
    testing_support::WriteFileBytes(root_.Native(L"C:\\Apps"), "a file");
    for (const wchar_t* text : {L"C:\\Apps", L"C:\\Apps\\Orvane"}) {
        const InstallDirVerdict v = CheckInstallDirArgument(text);
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.reason, "dir-is-file") << WideToUtf8(v.message);
        EXPECT_NE(v.message.find(L"C:\\Apps is a file, not a folder"), std::wstring::npos) << WideToUtf8(v.message);
    }
}

#ifndef _WIN32
// Linux stores 255 bytes of UTF-8 per name: 100 Chinese characters are 300 bytes. Windows
// takes the name, Linux does not, and the trial says so before anything is downloaded.
TEST_F(InstallDirArgumentTest, NameTooLongForTheFileSystemIsFoundByTheTrial) {
    std::wstring name;
    for (int i = 0; i < 100; ++i) name += L"云";
    const std::wstring text = L"C:\\Apps\\" + name + L"\\Orvane";
    // The text alone passes, because Windows counts 100 characters, so only the trial on the file
    // system can find the fault.
    ASSERT_TRUE(CheckInstallDirText(text).ok);
    const InstallDirVerdict v = CheckInstallDirArgument(text);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.reason, "dir-name-too-long");
    EXPECT_NE(v.message.find(L"too long for the file system"), std::wstring::npos) << WideToUtf8(v.message);
    // Nothing existed under the root before the call, so even C:\Apps, the first folder the trial
    // made, must be gone afterwards.
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\Apps"))) << "the trial took back what it made";
}
#endif

}  // namespace
