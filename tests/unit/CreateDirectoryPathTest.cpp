// Making the install directory level by level.
#include <gtest/gtest.h>

#include <filesystem>

#include "install/InstallJob.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

// mustExist and mustNotExist are checked after the call. why labels the case in failure output.
struct DirCase {
    const wchar_t* path;
    bool result;
    const wchar_t* mustExist;     // afterwards (nullptr: nothing to look at)
    const wchar_t* mustNotExist;  // afterwards
    const char* why;
};

TEST(CreateDirectoryPathTest, CreatesEveryLevelOrStopsAtTheFirstThatCannotBe) {
    testing_support::ScopedSystemRoot root;
    // A file at C:\blocked makes every path below it impossible to create.
    testing_support::WriteFileBytes(root.Native(L"C:\\blocked"), "a file, not a directory");
    fs::create_directories(root.Native(L"C:\\Existing\\Dir"));
    const DirCase cases[] = {
        {L"C:\\Program Files\\ZeruvoRedur\\", true, L"C:\\Program Files\\ZeruvoRedur", nullptr,
         "fresh install directory with trailing backslash"},
        {L"C:\\a\\b\\c", true, L"C:\\a\\b\\c", nullptr, "without trailing backslash"},
        {L"C:\\d\\\\e\\", true, L"C:\\d\\e", nullptr, "a doubled backslash names the same level"},
        {L"C:\\Existing\\Dir\\", true, L"C:\\Existing\\Dir", nullptr, "already there"},
        {L"C:\\blocked\\x\\y", false, nullptr, L"C:\\blocked\\x", "a file stands in the way"},
        {L"E:\\Apps\\Client", false, nullptr, L"E:\\", "a drive that does not exist is not made"},
        {L"", false, nullptr, nullptr, "an empty path names no directory"},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Cases share one root, so directories made by earlier cases remain for later ones.
        EXPECT_EQ(CreateDirectoryPath(c.path), c.result);
        if (c.mustExist) {
            EXPECT_TRUE(fs::is_directory(root.Native(c.mustExist)));
        }
        if (c.mustNotExist) {
            EXPECT_FALSE(fs::exists(root.Native(c.mustNotExist)));
        }
    }
    // The failed case must leave the blocking file a regular file, not replace it with a
    // directory.
    EXPECT_TRUE(fs::is_regular_file(root.Native(L"C:\\blocked")));
}

}  // namespace
