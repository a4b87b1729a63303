/*
 * Tests for the file helpers: telling files from directories, narrow paths in code page 936,
 * creating directories with an error code, removing whole directory trees, and finding the running
 * module's own path. Each test builds its files under a ScopedSystemRoot, calls the helper with
 * drive-letter paths, and checks the result on disk through the host path that Native gives for
 * each path. The module-path test copies the test binary to paths of chosen byte lengths and runs
 * each copy again. Each copy writes what it saw to a report file named by an environment variable,
 * and the parent compares the reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/FileUtil.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;

class FileUtilTest : public testing::Test {
protected:
    // Writes bytes to the file at a drive-letter path; the one-byte default is enough for tests
    // that only need the file to exist.
    void Make(const std::wstring& file, const std::string& bytes = "x") {
        WriteFileBytes(root_.Native(file), bytes);
    }
    void MakeDir(const std::wstring& dir) { fs::create_directories(root_.Native(dir)); }
    bool Exists(const std::wstring& path) { return fs::exists(root_.Native(path)); }

    ScopedSystemRoot root_;
};

TEST_F(FileUtilTest, FileAndDirectoryTellTheKindsApart) {
    Make(L"C:\\d\\file.txt");
    EXPECT_TRUE(IsFile(L"C:\\d\\file.txt"));
    EXPECT_FALSE(IsDirectory(L"C:\\d\\file.txt"));
    EXPECT_TRUE(IsDirectory(L"C:\\d"));
    // A trailing backslash still names the directory.
    EXPECT_TRUE(IsDirectory(L"C:\\d\\"));
    EXPECT_FALSE(IsFile(L"C:\\d"));
    EXPECT_FALSE(IsFile(L"C:\\d\\missing"));
    EXPECT_FALSE(IsDirectory(L"C:\\d\\missing"));
    // An empty path is neither a file nor a directory.
    EXPECT_FALSE(IsFile(L""));
    EXPECT_FALSE(IsDirectory(L""));
}

TEST_F(FileUtilTest, NarrowPathsAreInCodePage936) {
    Make(L"C:\\云电脑\\cacert.pem");
    // The narrow form of the same path is built with the ANSI code page, so IsFileA must read it
    // back through that code page to find the file.
    const std::string narrow = platform::WideToCodePage(L"C:\\云电脑\\cacert.pem", platform::kCodePageAnsi);
    ASSERT_FALSE(narrow.empty());
    EXPECT_TRUE(IsFileA(narrow));
    EXPECT_FALSE(IsFileA("C:\\\xff\xff\\cacert.pem"));  // not code page 936 text
    EXPECT_FALSE(IsFileA(""));
}

TEST_F(FileUtilTest, CreateDirectoriesReportsThroughTheErrorCode) {
    std::error_code ec;
    // The call returns true only when it created something; the second call finds the tree already
    // there, returns false and leaves ec clear.
    EXPECT_TRUE(create_directories(L"C:\\Program Files\\ZeruvoRedur\\sub", ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(IsDirectory(L"C:\\Program Files\\ZeruvoRedur\\sub"));
    EXPECT_FALSE(create_directories(L"C:\\Program Files\\ZeruvoRedur\\sub", ec));
    EXPECT_FALSE(ec);  // already there is no error

    Make(L"C:\\file");
    // A file in the way of the path makes the call fail and set ec.
    EXPECT_FALSE(create_directories(L"C:\\file\\below", ec));
    EXPECT_TRUE(ec);
    // Cleared so the next check proves the empty-path call set ec itself, and that the code is not
    // left over from the call above.
    ec.clear();
    EXPECT_FALSE(create_directories(L"", ec));
    EXPECT_TRUE(ec);
}

TEST_F(FileUtilTest, CreateDirectoryMakesOneLevel) {
    std::error_code ec;
    // Only one level is made: with C:\a missing, C:\a\b fails with an error.
    EXPECT_FALSE(create_directory(L"C:\\a\\b", ec));
    EXPECT_TRUE(ec);
    ec.clear();
    EXPECT_TRUE(create_directory(L"C:\\a", ec));
    EXPECT_TRUE(create_directory(L"C:\\a\\b", ec));
    EXPECT_FALSE(ec);
    // As with create_directories, an existing directory returns false with no error.
    EXPECT_FALSE(create_directory(L"C:\\a\\b", ec));
    EXPECT_FALSE(ec);
}


class RemoveTreeTest : public FileUtilTest {
protected:
    // Builds a tree with a 1000-byte file at the top, files two and three levels down, and an
    // empty subdirectory, so removal has to empty nested levels before it can take the top.
    void MakeTree(const std::wstring& top) {
        Make(top + L"\\a.bin", std::string(1000, 'a'));
        Make(top + L"\\sub\\b.txt");
        Make(top + L"\\sub\\deeper\\c.txt");
        MakeDir(top + L"\\empty");
    }
};

struct TreeCase {
    const char* name;
    const wchar_t* argument;
};

class RemoveTreeForms : public RemoveTreeTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(RemoveTreeForms, RemovesEverything) {
    MakeTree(L"C:\\inst\\tmpClient");
    EXPECT_TRUE(RemoveDirectoryTree(GetParam().argument));
    EXPECT_FALSE(Exists(L"C:\\inst\\tmpClient"));
    // Only the named directory goes; its parent stays.
    EXPECT_TRUE(Exists(L"C:\\inst"));
}

// Each form names the same directory: a trailing backslash, mixed trailing separators and forward
// slashes must all resolve to C:\inst\tmpClient.
INSTANTIATE_TEST_SUITE_P(Forms, RemoveTreeForms,
                         testing::Values(TreeCase{"Plain", L"C:\\inst\\tmpClient"},
                                         TreeCase{"TrailingBackslash", L"C:\\inst\\tmpClient\\"},
                                         TreeCase{"TrailingSeparators", L"C:\\inst\\tmpClient/\\"},
                                         TreeCase{"Slashes", L"C:/inst/tmpClient"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoveTreeTest, EmptyDirectoryIsRemoved) {
    MakeDir(L"C:\\inst\\tmpClient");
    // Emptying a directory that has no entries still counts as success.
    EXPECT_TRUE(DeleteDirectoryContents(L"C:\\inst\\tmpClient"));
    EXPECT_TRUE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
    EXPECT_FALSE(Exists(L"C:\\inst\\tmpClient"));
}

TEST_F(RemoveTreeTest, MissingDirectoryIsFalseAndTouchesNothing) {
    MakeDir(L"C:\\inst");
    EXPECT_FALSE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
    // An empty path names nothing, so both calls return false.
    EXPECT_FALSE(DeleteDirectoryContents(L""));
    EXPECT_FALSE(RemoveDirectoryTree(L""));
    EXPECT_TRUE(Exists(L"C:\\inst"));
}

TEST_F(RemoveTreeTest, SeparatorsAloneDoNotNameTheDriveRoot) {
    MakeTree(L"C:\\inst");
    // A path made only of separators is refused rather than read as the root of the drive; the
    // file at C:\inst\a.bin shows nothing was deleted.
    EXPECT_FALSE(DeleteDirectoryContents(L"\\"));
    EXPECT_FALSE(RemoveDirectoryTree(L"//"));
    EXPECT_TRUE(Exists(L"C:\\inst\\a.bin"));
}

TEST_F(RemoveTreeTest, ReadOnlyFileStopsTheWalkAndKeepsTheTop) {
    MakeTree(L"C:\\inst\\tmpClient");
    Make(L"C:\\inst\\tmpClient\\sub\\locked\\ro.dll");
    ASSERT_TRUE(platform::SetAttributes(L"C:\\inst\\tmpClient\\sub\\locked\\ro.dll", platform::kAttrReadOnly));
    // The read-only file cannot be deleted, so the removal fails and the directories that still
    // contain it stay in place.
    EXPECT_FALSE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
    EXPECT_TRUE(Exists(L"C:\\inst\\tmpClient\\sub\\locked\\ro.dll"));
    EXPECT_TRUE(Exists(L"C:\\inst\\tmpClient\\sub"));
    EXPECT_TRUE(Exists(L"C:\\inst\\tmpClient"));
}

TEST_F(RemoveTreeTest, FileInUseStopsTheWalk) {
    MakeTree(L"C:\\inst\\tmpClient");
    // Opened with no sharing, so deleting sub\b.txt fails while this handle lives.
    platform::File held = platform::File::Open(L"C:\\inst\\tmpClient\\sub\\b.txt", platform::FileAccess::Read,
                                               platform::FileShare::None, platform::FileCreate::OpenExisting);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_FALSE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
    EXPECT_TRUE(Exists(L"C:\\inst\\tmpClient\\sub\\b.txt"));
    held.Close();
    // Once the handle is closed, the same call removes what the failed attempt left.
    EXPECT_TRUE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
}

TEST_F(RemoveTreeTest, LinkedDirectoryIsUnlinkedNotEmptied) {
    Make(L"C:\\keep\\precious.txt");
    MakeDir(L"C:\\inst\\tmpClient");
    // A directory link inside the tree points outside it, to C:\keep.
    fs::create_directory_symlink(root_.Native(L"C:\\keep"), root_.Native(L"C:\\inst\\tmpClient\\link"));
    EXPECT_TRUE(RemoveDirectoryTree(L"C:\\inst\\tmpClient"));
    EXPECT_FALSE(Exists(L"C:\\inst\\tmpClient"));
    // The link is removed as a link; the removal never walks into it, so the directory it points
    // to keeps its contents.
    EXPECT_TRUE(Exists(L"C:\\keep\\precious.txt"));
}

TEST_F(FileUtilTest, ModulePathNamesThisExecutable) {
    std::wstring wide;
    ASSERT_TRUE(GetModulePathW(wide));
    EXPECT_EQ(wide, platform::GetModuleFileName());
    std::string narrow;
    ASSERT_TRUE(GetModulePathA(narrow));
    EXPECT_EQ(narrow, platform::WideToCodePage(wide, platform::kCodePageAnsi));
    std::string dir;
    ASSERT_TRUE(GetModuleDirectoryA(dir));
    // The directory comes back without a trailing backslash: the directory, a backslash and the
    // file name in code page 936 rebuild the full narrow path.
    EXPECT_EQ(dir + "\\" + platform::WideToCodePage(wide.substr(wide.rfind(L'\\') + 1), 936), narrow);
    // The overload that takes no argument returns the same directory.
    EXPECT_EQ(GetModuleDirectoryA(), dir);
}

// The test binary runs again from paths of chosen lengths and reports what it saw.
constexpr char kReportVariable[] = "ORVANE_MODULE_PATH_REPORT";

// Reports whether GetModulePathA succeeded, the length of the narrow path it gave, and the
// directory GetModuleDirectoryA gave, or "(none)" when that call fails.
void WriteModulePathReport(const char* reportPath) {
    std::string narrow, dir;
    std::ofstream out(reportPath, std::ios::binary);
    out << (GetModulePathA(narrow) ? "ok " : "failed ") << narrow.size() << "\n"
        << (GetModuleDirectoryA(dir) ? dir : "(none)");
}

TEST(ModulePath, NarrowFormHoldsUpTo259Bytes) {
    // When the variable is set, this process is a rerun copy: it writes its report and returns, so
    // it never copies and starts further copies.
    if (const char* report = std::getenv(kReportVariable)) {
        WriteModulePathReport(report);
        return;
    }
    ScopedSystemRoot root;
    // A directory of 200 characters; names that make the whole path 259 and 260 long, the
    // second ending in a double-byte character whose second byte equals '\'.
    const std::wstring dir = L"C:\\" + std::wstring(200, L'd');
    // 3 bytes for "C:\", 200 for the directory, 1 for the separator and 55 for the name: 259
    // bytes.
    const std::wstring at259 = dir + L"\\" + std::wstring(55, L'n');
    // The same 259-byte layout, with 54 single-byte characters and one double-byte character at
    // the end: 3 + 200 + 1 + 54 + 2 = 260 bytes.
    const std::wstring at260 = dir + L"\\" + std::wstring(54, L'n') + L"乗";
    ASSERT_EQ(platform::WideToCodePage(at260, 936).size(), 260u);
    ASSERT_EQ(static_cast<unsigned char>(platform::WideToCodePage(L"乗", 936)[1]), 0x5C);
    // 3 + 200 + 1 + 52 + 2 = 258 bytes. It ends in the same double-byte character, so the expected
    // directory shows that the trailing 0x5C byte is not taken for a separator.
    const std::wstring at258 = dir + L"\\" + std::wstring(52, L'n') + L"乗";
    fs::create_directories(root.Native(dir));
    // The running test binary is found through /proc/self/exe and copied to each of the three
    // paths.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const auto& copy : {at258, at259, at260}) {
        fs::copy_file(self, root.Native(copy));
        // The copy is given owner permissions so that it can be run.
        fs::permissions(root.Native(copy), fs::perms::owner_all);
    }
    const std::string narrowDir = platform::WideToCodePage(dir, 936);
    struct Expect {
        std::wstring path;
        std::string report;
    };
    for (const auto& e : {Expect{at258, "ok 258\n" + narrowDir}, Expect{at259, "ok 259\n" + narrowDir},
                          Expect{at260, "failed 0\n(none)"}}) {
        const std::string report = root.path() + "/report";
        // The copy reruns only this test, with the report variable set in its environment.
        const int code = testing_support::RunProgram(
            root.Native(e.path), {"--gtest_filter=ModulePath.NarrowFormHoldsUpTo259Bytes"},
            std::string(kReportVariable) + "=" + report);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(testing_support::ReadFileBytes(report), e.report);
    }
}

}  // namespace
