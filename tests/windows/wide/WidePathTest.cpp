// Built into the Windows test program once it links the installer layers (tests/windows).
// Every path the installer opens goes through wide text: under Wine the machine's code
// page is 1252, where a narrow path cannot name a Chinese folder at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "comm/ChannelSettings.h"
#include "install/Extract7z.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/detail/LibArchive.h"
#include "platform/detail/Win32.h"
#include "support/FileUtil.h"
#include "toolkit/SkinPackage.h"

namespace {

using namespace platform;

// One archive entry: its name inside the archive and its bytes.
struct Item {
    std::wstring name;
    std::string content;
};

// An archive of the given format written through the library's wide open.
bool WriteArchive(const std::wstring& path, bool sevenZip, const std::vector<Item>& items) {
    // ok holds the first failure; once it is false, no further entries are added.
    archive* a = archive_write_new();
    if (sevenZip) {
        archive_write_set_format_7zip(a);
    } else {
        archive_write_set_format_zip(a);
    }
    // Opened through the wide-path call, so the path is never converted to the machine's narrow
    // code page.
    bool ok = archive_write_open_filename_w(a, path.c_str()) == ARCHIVE_OK;
    for (const Item& item : items) {
        if (!ok) break;
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname_w(e, item.name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // The size is set before the header is written, and the data call must return exactly that
        // many bytes.
        archive_entry_set_size(e, static_cast<la_int64_t>(item.content.size()));
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, item.content.data(), item.content.size()) ==
                 static_cast<la_ssize_t>(item.content.size());
        archive_entry_free(e);
    }
    // Close is the left operand, so it runs even after an earlier failure; both results must be
    // good.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

class WidePathTest : public testing::Test {
protected:
    void SetUp() override {
        const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The directory name starts with Chinese characters, so every test here works under a
        // non-ASCII path; the test name is read as UTF-8.
        dir_ = GetTempDirectory() + L"云电脑-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               CodePageToWide(name, kCodePageUtf8);
        ASSERT_TRUE(MakeDirectory(dir_)) << LastError();
        // Checked after the directory exists, so TearDown still removes it when this assertion
        // ends the test.
        ASSERT_NE(::GetACP(), 936u) << "the test needs a machine whose code page is not 936";
    }
    void TearDown() override { RemoveDirectoryTree(dir_); }

    std::wstring In(const std::wstring& name) const { return dir_ + L"\\" + name; }
    static bool WriteBytes(const std::wstring& path, const std::string& bytes) {
        File f = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
        return f.IsOpen() && f.Write(bytes.data(), bytes.size()) && f.Close();
    }
    // Reads until Read fails or returns zero bytes; a file that does not open gives an empty
    // string.
    static std::string ReadBytes(const std::wstring& path) {
        File f = File::Open(path, FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
        std::string bytes;
        char buffer[4096];
        size_t got = 0;
        while (f.IsOpen() && f.Read(buffer, sizeof(buffer), &got) && got > 0) bytes.append(buffer, got);
        return bytes;
    }

    std::wstring dir_;
};

TEST_F(WidePathTest, FileQuestionsAndDirectoriesUnderChineseNames) {
    const std::wstring file = In(L"安装包.7z");
    ASSERT_TRUE(WriteBytes(file, "7z"));
    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_TRUE(IsDirectory(dir_));
    EXPECT_TRUE(IsFileA(WideToCodePage(file, kCodePageAnsi))) << "a 936 path on a 1252 machine";
    std::error_code ec;
    // Creates both nested levels in one call.
    EXPECT_TRUE(create_directories(In(L"客户端\\配置"), ec)) << ec.message();
    EXPECT_TRUE(IsDirectory(In(L"客户端\\配置")));

    // Each pass adds a 16-character level, so the path ends past 320 characters, and the whole
    // chain is created at once.
    std::wstring deep = dir_;
    while (deep.size() < 320) deep += L"\\很长的目录名称abcdefgh";
    EXPECT_TRUE(create_directories(deep, ec)) << ec.message();
    EXPECT_TRUE(IsDirectory(deep));
    ASSERT_TRUE(WriteBytes(deep + L"\\文件", "x"));
    EXPECT_TRUE(IsFile(deep + L"\\文件"));
}

TEST_F(WidePathTest, SkinPackageOpensFoldersAndZipFilesUnderChineseNames) {
    ASSERT_TRUE(WriteBytes(In(L"CheckWnd.xml"), "<Window/>"));
    toolkit::SkinPackage folder;
    // The same SkinPackage type reads from a plain folder and from a zip file.
    ASSERT_TRUE(folder.OpenFolder(dir_));
    std::string bytes;
    EXPECT_TRUE(folder.ReadFile(L"CheckWnd.xml", &bytes));
    EXPECT_EQ(bytes, "<Window/>");

    ASSERT_TRUE(WriteArchive(In(L"皮肤.zip"), false, {{L"CheckWnd.xml", "<Window/>"}}));
    toolkit::SkinPackage zip;
    ASSERT_TRUE(zip.OpenZipFile(In(L"皮肤.zip")));
    // The name is asked for in lower case and the zip entry is still found.
    EXPECT_TRUE(zip.ReadFile(L"checkwnd.xml", &bytes));
    EXPECT_EQ(bytes, "<Window/>");
}

TEST_F(WidePathTest, ExtractionReadsAChinesePackageIntoAChineseFolder) {
    const std::wstring package = In(L"云电脑安装包.7z");
    // The second entry name uses a forward slash; extraction turns it into a nested folder on
    // disk.
    ASSERT_TRUE(WriteArchive(package, true,
                             {{L"ovClient.exe", "client"}, {L"配置/设置.ini", "[a]\r\n"}}));
    ASSERT_TRUE(MakeDirectory(In(L"安装目录")));
    // Zero means success; the third argument is left null.
    EXPECT_EQ(Extract7zArchive(package.c_str(), In(L"安装目录").c_str(), nullptr), 0);
    EXPECT_EQ(ReadBytes(In(L"安装目录\\ovClient.exe")), "client");
    EXPECT_EQ(ReadBytes(In(L"安装目录\\配置\\设置.ini")), "[a]\r\n");
}

TEST_F(WidePathTest, ExtractionWorksPastTheClassicPathLimit) {
    std::wstring deep = dir_;
    while (deep.size() < 300) deep += L"\\很长的目录名称abcdefgh";
    std::error_code ec;
    ASSERT_TRUE(create_directories(deep + L"\\安装目录", ec));
    // The package sits past the limit as well as the target folder.
    const std::wstring package = deep + L"\\云电脑安装包.7z";
    ASSERT_TRUE(WriteArchive(package, true, {{L"配置/设置.ini", "[a]\r\n"}}));
    EXPECT_EQ(Extract7zArchive(package.c_str(), (deep + L"\\安装目录").c_str(), nullptr), 0);
    EXPECT_EQ(ReadBytes(deep + L"\\安装目录\\配置\\设置.ini"), "[a]\r\n");
}

TEST_F(WidePathTest, ChannelFileIsDecipheredFromAChineseFolder) {
    ASSERT_TRUE(WriteBytes(In(L"NetLink.dat"), std::string(32, '\x11')));
    // DecipherFile takes narrow paths, given here in code page 936 although the machine's page
    // differs.
    const std::string in = WideToCodePage(In(L"NetLink.dat"), kCodePageChs);
    const std::string out = WideToCodePage(In(L"NetLink.ini"), kCodePageChs);
    // Success is 1, and the output file has as many bytes as the 32-byte input.
    EXPECT_EQ(DecipherFile(in, "key", out), 1);
    EXPECT_EQ(ReadBytes(In(L"NetLink.ini")).size(), 32u);
}

TEST_F(WidePathTest, ShellOpensAreKeptForTheProcess) {
    const size_t before = ShellOpenHistory().size();
    // An empty file name makes the open fail, yet the call is still recorded in the process's
    // history.
    EXPECT_FALSE(ShellOpen(L"", L"--x", L"", ShowState::Show));
    const std::vector<ShellOpenEntry> opens = ShellOpenHistory();
    // The history grows by one, and its last entry records the parameters and the show state as an
    // integer.
    ASSERT_EQ(opens.size(), before + 1);
    EXPECT_EQ(opens.back().parameters, L"--x");
    EXPECT_EQ(opens.back().show, 5);
}

}  // namespace
