/*
 * Tests the mapping between Windows-shaped paths and native paths under a test system root.
 * ToNativePath sends drive letters other than Z into root/drives/<lowercase letter> and sends Z to
 * the native filesystem root. It changes relative paths only in their separators and resolves '.'
 * and '..' without climbing above a drive. FromNativePath goes the other way and gives Z: to
 * anything outside the drives directory. The system root comes from SetSystemRoot, or from the
 * environment when the argument is empty. Other tests check temp and module paths and that mapping
 * alone creates no directories.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "support/CaseName.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedSystemRoot;

// "@" stands for the test's system root.
std::string WithRoot(const std::string& expected, const std::string& root) {
    // rfind at position 0 only tests for a prefix. With root /tmp/r, '@/drives/c' becomes
    // '/tmp/r/drives/c', while '/usr/bin' stays as it is.
    return expected.rfind('@', 0) == 0 ? root + expected.substr(1) : expected;
}

struct ToNativeCase {
    const wchar_t* windows;
    const char* native;
};

class ToNativePathTest : public testing::TestWithParam<ToNativeCase> {};

TEST_P(ToNativePathTest, MapsIntoTheRoot) {
    ScopedSystemRoot root;
    EXPECT_EQ(platform::ToNativePath(GetParam().windows), WithRoot(GetParam().native, root.path()));
}

// Among the cases, '..' never climbs above a drive, so C:\a\..\..\..\etc\passwd stays in drive c.
// A rootless '\Program Files\x' lands on drive c and the '\\?\' prefix is dropped. Repeated
// separators collapse to one, a bare drive gets no trailing slash, and a relative path keeps its
// leading '..'.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToNativePathTest,
    testing::Values(
        ToNativeCase{L"C:\\Program Files\\ZeruvoRedur\\", "@/drives/c/Program Files/ZeruvoRedur/"},
        ToNativeCase{L"c:\\a\\b.txt", "@/drives/c/a/b.txt"},
        ToNativeCase{L"D:/x/y", "@/drives/d/x/y"},
        ToNativeCase{L"d:\\x/y\\z", "@/drives/d/x/y/z"},
        ToNativeCase{L"C:\\a\\.\\b\\\\c", "@/drives/c/a/b/c"},
        ToNativeCase{L"C:\\a\\b\\..\\c", "@/drives/c/a/c"},
        ToNativeCase{L"C:\\a\\..\\..\\..\\etc\\passwd", "@/drives/c/etc/passwd"},
        ToNativeCase{L"C:..\\..\\x", "@/drives/c/x"},
        ToNativeCase{L"C:\\", "@/drives/c"},
        ToNativeCase{L"C:", "@/drives/c"},
        ToNativeCase{L"C:\\tmp\\\\", "@/drives/c/tmp/"},
        ToNativeCase{L"C:\\云电脑\\a", "@/drives/c/云电脑/a"},
        ToNativeCase{L"\\\\?\\C:\\long\\name", "@/drives/c/long/name"},
        ToNativeCase{L"\\Program Files\\x", "@/drives/c/Program Files/x"},
        ToNativeCase{L"Z:\\usr\\bin", "/usr/bin"},
        ToNativeCase{L"z:/usr/../etc/", "/etc/"},
        ToNativeCase{L"Z:\\..\\..", "/"},
        ToNativeCase{L"Z:\\", "/"},
        ToNativeCase{L"relative\\dir\\file.txt", "relative/dir/file.txt"},
        ToNativeCase{L"a\\.\\b\\", "a/b/"},
        ToNativeCase{L"..\\up", "../up"},
        ToNativeCase{L".", "."},
        ToNativeCase{L"", ""}),
    [](const auto& info) { return testing_support::CaseName(info.index, info.param.windows); });

struct FromNativeCase {
    const char* native;
    const wchar_t* windows;
};

class FromNativePathTest : public testing::TestWithParam<FromNativeCase> {};

TEST_P(FromNativePathTest, GivesWindowsShape) {
    ScopedSystemRoot root;
    EXPECT_EQ(platform::FromNativePath(WithRoot(GetParam().native, root.path())),
              GetParam().windows);
}

// A native path that leaves drives/c through '..' into drives/d resolves to D:. The drive
// directory itself, with or without a slash, gives the drive root with a trailing backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromNativePathTest,
    testing::Values(FromNativeCase{"@/drives/c/Program Files/x", L"C:\\Program Files\\x"},
                    FromNativeCase{"@/drives/c", L"C:\\"},
                    FromNativeCase{"@/drives/d/", L"D:\\"},
                    FromNativeCase{"@/drives/c/a/", L"C:\\a\\"},
                    FromNativeCase{"@/drives/c/../d/x", L"D:\\x"},
                    FromNativeCase{"@/drives/c/云电脑", L"C:\\云电脑"},
                    FromNativeCase{"/usr/bin/true", L"Z:\\usr\\bin\\true"},
                    FromNativeCase{"/", L"Z:\\"},
                    FromNativeCase{"rel/a", L"rel\\a"},
                    FromNativeCase{"", L""}),
    [](const auto& info) { return testing_support::CaseName(info.index, info.param.native); });

TEST(FromNativePath, OutsideTheDrivesIsZ) {
    ScopedSystemRoot root;
    // The root lies outside every drive, so it maps through Z:. Entries under drives whose names
    // are not a single letter, or are the letter z, stay plain subpaths of that Z: form and are
    // not treated as drives.
    const std::wstring rootW = platform::FromNativePath(root.path());
    ASSERT_EQ(rootW.rfind(L"Z:\\", 0), 0u);
    EXPECT_EQ(platform::FromNativePath(root.path() + "/drives/cc/x"), rootW + L"\\drives\\cc\\x");
    EXPECT_EQ(platform::FromNativePath(root.path() + "/drives/z/x"), rootW + L"\\drives\\z\\x");
    EXPECT_EQ(platform::FromNativePath(root.path() + "/other"), rootW + L"\\other");
}

TEST(FromNativePath, RootReachedThroughALinkStillGivesDrives) {
    ScopedSystemRoot holder;
    const std::string real = holder.path() + "/real";
    const std::string link = holder.path() + "/link";
    fs::create_directories(real);
    // The root is set through the link while the first lookup uses the real path, so both
    // spellings of the same directory must be recognised as the drives' parent.
    fs::create_directory_symlink(real, link);
    platform::SetSystemRoot(link);
    EXPECT_EQ(platform::FromNativePath(real + "/drives/c/x"), L"C:\\x");
    EXPECT_EQ(platform::FromNativePath(link + "/drives/c/x"), L"C:\\x");
}

TEST(PathMapping, NamesThatAreNotUtf8SurviveTheRoundTrip) {
    ScopedSystemRoot root;
    // The test pins down only the C:\bad prefix of the Windows form, but requires ToNativePath to
    // return exactly these bytes.
    const std::string native = root.path() + "/drives/c/bad\xff\xfe name\xe4\xb8";
    const std::wstring windows = platform::FromNativePath(native);
    EXPECT_EQ(windows.rfind(L"C:\\bad", 0), 0u);
    EXPECT_EQ(platform::ToNativePath(windows), native);
}

TEST(PathMapping, MappingCreatesNothing) {
    ScopedSystemRoot root;
    platform::ToNativePath(L"E:\\deep\\dir\\file");
    EXPECT_FALSE(fs::exists(root.path() + "/drives/e"));
}

TEST(SystemRoot, SetRootWinsOverTheEnvironment) {
    ScopedSystemRoot root;
    setenv("ORVANE_ROOT", (root.path() + "/env").c_str(), 1);
    // The stored root loses its trailing slash and the directory is created, even though the
    // environment names another root.
    platform::SetSystemRoot(root.path() + "/set/");
    EXPECT_EQ(platform::SystemRoot(), root.path() + "/set");
    EXPECT_TRUE(fs::is_directory(root.path() + "/set"));
}

struct RootSource {
    const char* orvaneRoot;   // nullptr: unset
    const char* xdgDataHome;  // "@" prefixed
    const char* expected;
};

class DefaultRootTest : public testing::TestWithParam<RootSource> {};

TEST_P(DefaultRootTest, FollowsTheEnvironment) {
    ScopedSystemRoot holder;
    setenv("HOME", (holder.path() + "/home").c_str(), 1);
    const auto& c = GetParam();
    if (c.orvaneRoot) {
        setenv("ORVANE_ROOT", WithRoot(c.orvaneRoot, holder.path()).c_str(), 1);
    } else {
        unsetenv("ORVANE_ROOT");
    }
    if (c.xdgDataHome) {
        setenv("XDG_DATA_HOME", WithRoot(c.xdgDataHome, holder.path()).c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    // An empty argument makes the root come from the environment set just above.
    platform::SetSystemRoot("");
    const std::string expected = WithRoot(c.expected, holder.path());
    EXPECT_EQ(platform::SystemRoot(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

// The cases give the order of precedence: the root variable first, then a fixed subdirectory of an
// absolute XDG_DATA_HOME, then .local/share under HOME. A relative XDG_DATA_HOME is ignored.
INSTANTIATE_TEST_SUITE_P(
    Sources, DefaultRootTest,
    testing::Values(RootSource{"@/env-root", "@/xdg", "@/env-root"},
                    RootSource{nullptr, "@/xdg", "@/xdg/orvane"},
                    RootSource{nullptr, nullptr, "@/home/.local/share/orvane"},
                    RootSource{nullptr, "relative/xdg", "@/home/.local/share/orvane"}),
    [](const auto& info) { return testing_support::CaseName(info.index, info.param.expected); });

TEST(GetTempDirectory, WindowsShapedUnderTheRootAndCreated) {
    ScopedSystemRoot root;
    const std::wstring temp = platform::GetTempDirectory();
    // The temp directory is the profile's AppData\Local\Temp with a trailing backslash, on drive
    // C, and it already exists natively.
    EXPECT_EQ(temp, platform::GetUserProfileDirectory() + L"\\AppData\\Local\\Temp\\");
    EXPECT_EQ(temp.rfind(L"C:\\Users\\", 0), 0u);
    const std::string native = root.Native(temp);
    EXPECT_EQ(native.rfind(root.path() + "/drives/c/", 0), 0u);
    EXPECT_TRUE(fs::is_directory(native));
}

TEST(GetModuleFileName, NamesThisExecutable) {
    ScopedSystemRoot root;
    const std::wstring exe = platform::GetModuleFileName();
    ASSERT_FALSE(exe.empty());
    // Characters 2 and 3 must be ':\', following a drive letter.
    EXPECT_EQ(exe.substr(1, 2), L":\\");
    EXPECT_EQ(fs::path(platform::ToNativePath(exe)), fs::read_symlink("/proc/self/exe"));
}

}  // namespace
