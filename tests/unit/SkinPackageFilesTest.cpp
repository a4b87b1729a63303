/*
 * Checks how a skin package reads its files, from a loose folder or from a zip archive, through
 * the same ReadFile call. A package is opened once with OpenFolder or OpenZipFile and then read by
 * names relative to that root. A failed read returns false and leaves the output string as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestRoot.h"
#include "support/ZipMaker.h"
#include "toolkit/SkinPackage.h"

namespace {

using testing_support::WriteFileBytes;

class SkinPackageFilesTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root;
};

// Loose files under folders of any name, given with or without a trailing separator.
TEST_F(SkinPackageFilesTest, FolderFilesAreReadUnderAnyFolderName) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"C:\\皮肤", L"CheckWnd.xml"},
        {L"C:\\皮肤\\", L"CheckWnd.xml"},
        {L"C:\\skin dir/", L"images\\关闭.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << root.Native(c.folder));
        std::wstring folder = c.folder;
        // The separator is added only to build the file's path; OpenFolder still gets the folder
        // as the case wrote it.
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        WriteFileBytes(root.Native(folder + c.name), "<Window/>");
        toolkit::SkinPackage package;
        ASSERT_TRUE(package.OpenFolder(c.folder));
        std::string bytes;
        EXPECT_TRUE(package.ReadFile(c.name, &bytes));
        EXPECT_EQ(bytes, "<Window/>");
    }
}

// A name that is missing or names a directory is an unreadable file, not an exception.
TEST_F(SkinPackageFilesTest, MissingFilesAndDirectoriesAreUnreadable) {
    WriteFileBytes(root.Native(L"C:\\skin\\images\\a.png"), "png");
    toolkit::SkinPackage package;
    ASSERT_TRUE(package.OpenFolder(L"C:\\skin"));
    // A directory name fails like a missing one, and the output string keeps its old value.
    for (const wchar_t* name : {L"missing.xml", L"images"}) {
        std::string bytes = "unchanged";
        EXPECT_FALSE(package.ReadFile(name, &bytes)) << name;
        EXPECT_EQ(bytes, "unchanged");
    }
}

TEST_F(SkinPackageFilesTest, ZipFileOpensFromAChineseFolder) {
    WriteFileBytes(root.Native(L"C:\\安装包\\skin.zip"),
                   testing_support::MakeZip({{"CheckWnd.xml", "<Window/>"}}));
    toolkit::SkinPackage package;
    ASSERT_TRUE(package.OpenZipFile(L"C:\\安装包\\skin.zip"));
    std::string bytes;
    // Names inside the archive are matched without regard to case.
    EXPECT_TRUE(package.ReadFile(L"checkwnd.XML", &bytes));
    EXPECT_EQ(bytes, "<Window/>");

    toolkit::SkinPackage missing;
    EXPECT_FALSE(missing.OpenZipFile(L"C:\\安装包\\other.zip"));
    // A folder path fails like a missing archive.
    EXPECT_FALSE(missing.OpenZipFile(L"C:\\安装包"));
}

}  // namespace
