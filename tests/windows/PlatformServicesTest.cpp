// The Win32 side of the platform services, on the system's own paths, registry and
// processes: what the core relies on, checked where the code page is not 936.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/AppendStream.h"
#include "platform/CodePage.h"
#include "platform/FileMapping.h"
#include "platform/Files.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Volumes.h"
#include "platform/detail/Win32.h"

namespace {

using namespace platform;

// A fresh directory under the temporary one, removed with the test.
class WinPlatformTest : public testing::Test {
protected:
    // Each test gets its own directory, named from the temporary directory, the process id and the
    // test's name, and ending in a Chinese segment so every test runs under a non-ASCII path; the
    // name is widened char by char, which holds only for ASCII names.
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = GetTempDirectory() + L"orvane-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::wstring(info->name(), info->name() + std::strlen(info->name())) + L"-目录";
        std::error_code ec;
        // Clears any tree left by an earlier run with the same name; the error code is taken so a
        // missing directory is no failure.
        std::filesystem::remove_all(std::filesystem::path(dir_), ec);
        ASSERT_TRUE(MakeDirectory(dir_)) << LastError();
    }
    void TearDown() override { RemoveTree(dir_); }

    // Through the layer itself: the standard library's removal stops at 260 characters.
    static void RemoveTree(const std::wstring& dir) {
        // Subdirectories are collected during the search and removed after it, not while it is
        // still listing entries.
        std::vector<std::wstring> children;
        {
            // The inner scope ends the search before the recursion and the final removal, so no
            // search is open on a directory being deleted.
            DirectoryFind find(dir + L"\\*");
            FindData entry;
            while (find.Next(&entry)) {
                if (entry.name == L"." || entry.name == L"..") continue;
                const std::wstring child = dir + L"\\" + entry.name;
                // Attributes are reset first because a read-only entry refuses deletion, as the
                // read-only test below shows.
                SetAttributes(child, kAttrNormal);
                // A directory link reports no directory bit, as the link test checks, so it is
                // deleted as an entry here and the walk never leaves the tree.
                if (entry.attributes & kAttrDirectory) {
                    children.push_back(child);
                } else {
                    DeleteFileAt(child);
                }
            }
        }
        for (const std::wstring& child : children) RemoveTree(child);
        RemoveEmptyDirectory(dir);
    }
    std::wstring In(const std::wstring& name) const { return dir_ + L"\\" + name; }

    // CreateAlways truncates an existing file; Close's result counts too, so a write that fails
    // only on closing still fails here.
    static bool WriteText(const std::wstring& path, const std::string& bytes) {
        File f = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
        return f.IsOpen() && f.Write(bytes.data(), bytes.size()) && f.Close();
    }
    // Reads through the standard library rather than File, so what File wrote is checked by a
    // second route; binary mode keeps every byte.
    static std::string ReadText(const std::wstring& path) {
        std::ifstream in(SystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::wstring dir_;
};

// The machine's code page is recorded with the results so each run can be matched to the page it
// ran under.
TEST_F(WinPlatformTest, MachineCodePageIsNotTheInstallersOwn) {
    // The wide paths below matter because of this: narrow Chinese paths would not open.
    RecordProperty("ansi_code_page", static_cast<int>(::GetACP()));
    EXPECT_EQ(WideToCodePage(L"云电脑", kCodePageChs), "\xD4\xC6\xB5\xE7\xC4\xD4");
    EXPECT_EQ(CodePageToWide("\xD4\xC6\xB5\xE7\xC4\xD4", kCodePageChs), L"云电脑");
    EXPECT_EQ(WideToCodePage(L"云😀", kCodePageUtf8), "\xE4\xBA\x91\xF0\x9F\x98\x80");
    EXPECT_EQ(CodePageToWide("\xF0\x9F\x98\x80", kCodePageUtf8), L"😀");
    // A character 936 has no mapping for yields an empty string rather than partial text; the
    // replacing variant puts the given character in its place, so "a😀b" becomes "a?b".
    EXPECT_EQ(WideToCodePage(L"😀", kCodePageChs), "") << "a character 936 cannot hold";
    EXPECT_EQ(WideToCodePageReplacing(L"a😀b", kCodePageChs, '?'), "a?b");
    // Malformed UTF-8 also yields an empty string.
    EXPECT_EQ(CodePageToWide("\xFF\xFF", kCodePageUtf8), L"");
}

TEST_F(WinPlatformTest, FilesOpenUnderChineseAndLongPaths) {
    std::wstring deep = dir_;
    // Each pass adds a 16-character level and creates it, so the loop ends once the path passes
    // 300 characters.
    while (deep.size() < 300) {
        deep += L"\\长目录名称abcdefghij";
        ASSERT_TRUE(MakeDirectory(deep)) << LastError();
    }
    for (const std::wstring& path : {In(L"安装包.7z"), deep + L"\\文件.txt"}) {
        // Traces the path's length rather than the path, so the failure message stays plain ASCII.
        SCOPED_TRACE(path.size());
        ASSERT_TRUE(WriteText(path, "bytes"));
        EXPECT_EQ(GetAttributes(path) & kAttrDirectory, 0u);
        EXPECT_EQ(ReadText(path), "bytes");
        EXPECT_TRUE(std::filesystem::is_regular_file(SystemPath(path)));
        EXPECT_TRUE(DeleteFileAt(path)) << LastError();
        // The last error is read straight after the failed query, before any other call can change
        // it.
        EXPECT_EQ(GetAttributes(path), kAttrInvalid);
        EXPECT_EQ(LastError(), 2u);
    }
}

TEST_F(WinPlatformTest, OpenReportsAnExistingFileAndRefusesASecondExclusiveOpen) {
    const std::wstring path = In(L"a.bin");
    // OpenAlways on a file that did not exist leaves the last error at zero; the CreateAlways at
    // the end, on an existing file, leaves a nonzero one, which is how the test's name says a
    // caller learns the file was there.
    File first = File::Open(path, FileAccess::ReadWrite, FileShare::None, FileCreate::OpenAlways);
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(LastError(), 0u);
    // The first handle shares nothing, so even a read open that allows all sharing is refused, and
    // so is deletion.
    File second = File::Open(path, FileAccess::Read, FileShare::ReadWrite, FileCreate::OpenExisting);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(LastError(), 32u);
    EXPECT_FALSE(DeleteFileAt(path));
    EXPECT_EQ(LastError(), 32u);
    // Closing the only handle frees the file for the reopen below.
    ASSERT_TRUE(first.Close());
    File again = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
    EXPECT_TRUE(again.IsOpen());
    EXPECT_EQ(LastError(), 183u);
}

TEST_F(WinPlatformTest, ReadOnlyAndHiddenAttributesAreKept) {
    const std::wstring path = In(L"只读.ini");
    ASSERT_TRUE(WriteText(path, "x"));
    // The mask compares only these two bits, so any other attribute bit on the file does not
    // matter.
    ASSERT_TRUE(SetAttributes(path, kAttrReadOnly | kAttrHidden));
    EXPECT_EQ(GetAttributes(path) & (kAttrReadOnly | kAttrHidden), kAttrReadOnly | kAttrHidden);
    // A read-only file refuses a write open and deletion until its attributes are set back to
    // normal.
    EXPECT_FALSE(File::Open(path, FileAccess::Write, FileShare::None, FileCreate::OpenExisting).IsOpen());
    EXPECT_EQ(LastError(), 5u);
    EXPECT_FALSE(DeleteFileAt(path));
    ASSERT_TRUE(SetAttributes(path, kAttrNormal));
    EXPECT_TRUE(DeleteFileAt(path));
}

TEST_F(WinPlatformTest, DirectorySearchListsDotsAndEntries) {
    ASSERT_TRUE(WriteText(In(L"文件"), "x"));
    ASSERT_TRUE(MakeDirectory(In(L"子目录")));
    // The pattern ends in \* so the search lists the directory's contents, including the . and ..
    // entries RemoveTree skips.
    DirectoryFind find(dir_ + L"\\*");
    ASSERT_TRUE(find.Valid());
    std::vector<std::wstring> names;
    FindData entry;
    while (find.Next(&entry)) {
        names.push_back(entry.name);
        if (entry.name == L"子目录") {
            EXPECT_NE(entry.attributes & kAttrDirectory, 0u);
        }
    }
    EXPECT_EQ(LastError(), 18u);
    // Sorted first, since the search does not fix the order of entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".", L"..", L"子目录", L"文件"}));
    // The directory still holds a file and a subdirectory, so removing it as empty fails.
    EXPECT_FALSE(RemoveEmptyDirectory(dir_));
    EXPECT_EQ(LastError(), 145u);
}

// Deleting a tree never follows a link out of it.
TEST_F(WinPlatformTest, DirectoryLinkIsAnEntryNotADirectoryToWalk) {
    ASSERT_TRUE(MakeDirectory(In(L"目标")));
    ASSERT_TRUE(WriteText(In(L"目标\\keep.txt"), "x"));
    ASSERT_TRUE(MakeDirectory(In(L"tree")));
    // Wine answers success without making a link.
    if (!::CreateSymbolicLinkW(In(L"tree\\link").c_str(), In(L"目标").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        GetAttributes(In(L"tree\\link")) == kAttrInvalid) {
        // Skips rather than fails when the link call fails or nothing is found at the link's path.
        GTEST_SKIP() << "no directory links here";
    }
    DirectoryFind find(In(L"tree\\*"));
    FindData entry;
    bool seen = false;
    while (find.Next(&entry)) {
        if (entry.name != L"link") continue;
        seen = true;
        // The link's entry carries no directory bit, which is what lets RemoveTree delete it as an
        // entry instead of walking into the target.
        EXPECT_EQ(entry.attributes & kAttrDirectory, 0u);
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(DeleteFileAt(In(L"tree\\link"))) << LastError();
    EXPECT_EQ(GetAttributes(In(L"tree\\link")), kAttrInvalid);
    // The target's file survives the link's deletion.
    EXPECT_EQ(ReadText(In(L"目标\\keep.txt")), "x");
}

TEST_F(WinPlatformTest, FileViewsAndAppendStreams) {
    const std::wstring path = In(L"日志.log");
    // Each open appends after the bytes already there instead of replacing them.
    std::FILE* log = OpenAppendStream(path);
    ASSERT_NE(log, nullptr);
    std::fputs("one\r\n", log);
    std::fclose(log);
    log = OpenAppendStream(path);
    ASSERT_NE(log, nullptr);
    std::fputs("two\n", log);
    EXPECT_FALSE(DeleteFileAt(path)) << "held while the stream is open";
    std::fclose(log);
    EXPECT_EQ(ReadText(path), "one\r\ntwo\n") << "bytes as written, no text-mode line ends";

    FileMapping map;
    ASSERT_TRUE(map.Open(path));
    // Nine bytes: five from "one\r\n" and four from "two\n".
    EXPECT_EQ(map.Size(), 9u);
    const unsigned char* view = map.MapView(0, 9);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 9), "one\r\ntwo\n");
    char buffer[4] = {};
    size_t got = 0;
    // Offset 5 is just past "one\r\n", so three bytes from there give "two".
    EXPECT_TRUE(map.ReadAt(5, buffer, 3, &got));
    EXPECT_EQ(std::string(buffer, got), "two");
    // A read starting exactly at the end succeeds with zero bytes, so reaching the end is not an
    // error.
    EXPECT_TRUE(map.ReadAt(9, buffer, 3, &got));
    EXPECT_EQ(got, 0u);
}

TEST_F(WinPlatformTest, ProfileKeepsCodePage936OnAnyMachine) {
    const std::wstring path = In(L"dat.ini");
    // Section and key are written in a different case from the lookup below, and the value's bytes
    // are in code page 936.
    ASSERT_TRUE(WriteText(path, "[Installer]\r\nInstallerShortcut=\xD4\xC6\xB5\xE7\xC4\xD4\r\n"));
    std::wstring value;
    // Section and key match regardless of case; the result is the value's length in wide
    // characters, three here.
    EXPECT_EQ(ReadProfileString(L"installer", L"installershortcut", L"", &value, 260, path), 3u);
    EXPECT_EQ(value, L"云电脑");
}

TEST_F(WinPlatformTest, RegistryStringsOfAnyLengthAndExpandedText) {
    // The key path ends in the process id so parallel runs do not share values.
    const std::wstring key = L"Software\\OrvaneTest\\" + std::to_wstring(::GetCurrentProcessId());
    RegistryKey k;
    ASSERT_EQ(k.Create(RegistryRoot::CurrentUser, key), kRegistrySuccess);
    // Forty thousand characters, far past any small fixed buffer, to check reads of any length.
    const std::wstring longValue(40000, L'长');
    ASSERT_EQ(k.SetString(L"installDir", L"C:\\Program Files\\云电脑\\"), kRegistrySuccess);
    ASSERT_EQ(k.SetString(L"long", longValue), kRegistrySuccess);
    std::wstring value;
    // Value names match regardless of case.
    EXPECT_EQ(k.QueryString(L"INSTALLDIR", &value), kRegistrySuccess);
    EXPECT_EQ(value, L"C:\\Program Files\\云电脑\\");
    EXPECT_EQ(k.QueryString(L"long", &value), kRegistrySuccess);
    EXPECT_EQ(value, longValue);

    // Four wide characters, eight bytes, is too small: the call reports more data and sets bytes
    // to the size needed, 42, two bytes for each of the value's 21 characters.
    wchar_t small[4] = {};
    uint32_t bytes = sizeof(small);
    EXPECT_EQ(k.QueryString(L"installDir", small, &bytes), kRegistryMoreData);
    EXPECT_EQ(bytes, 2u * 21);

    // The raw calls write value types SetString does not: an expandable string and a number.
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &raw), ERROR_SUCCESS);
    const wchar_t expand[] = L"%SystemRoot%\\x";
    ::RegSetValueExW(raw, L"expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof(expand));
    const DWORD number = 7;
    ::RegSetValueExW(raw, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    ::RegCloseKey(raw);
    wchar_t systemRoot[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH);
    // An expandable string comes back with %SystemRoot% replaced by the environment's value.
    EXPECT_EQ(k.QueryString(L"expand", &value), kRegistrySuccess);
    EXPECT_EQ(value, std::wstring(systemRoot) + L"\\x");
    // A number value is not read as a string.
    EXPECT_NE(k.QueryString(L"number", &value), kRegistrySuccess);
    EXPECT_EQ(k.QueryString(L"missing", &value), kRegistryNotFound);

    EXPECT_EQ(DeleteRegistryTree(RegistryRoot::CurrentUser, key), kRegistrySuccess);
    EXPECT_EQ(RegistryKey().Open(RegistryRoot::CurrentUser, key), kRegistryNotFound);
    // Deleting a tree that is already gone reports not found; the parent key made for these tests
    // is removed last.
    EXPECT_EQ(DeleteRegistryTree(RegistryRoot::CurrentUser, key), kRegistryNotFound);
    EXPECT_EQ(DeleteRegistryTree(RegistryRoot::CurrentUser, L"Software\\OrvaneTest"), kRegistrySuccess);
}

TEST_F(WinPlatformTest, ProcessesMutexesVolumesAndPaths) {
    std::vector<ProcessEntry> processes;
    // The snapshot must hold this process under both its id and its executable's file name.
    ASSERT_TRUE(SnapshotProcesses(&processes));
    const std::wstring self = GetModuleFileName();
    // Keeps the text after the last separator of either kind; with none, npos plus one wraps to
    // zero and the whole path is kept.
    const std::wstring selfName = self.substr(self.find_last_of(L"\\/") + 1);
    bool found = false;
    for (const ProcessEntry& p : processes) found = found || (p.id == CurrentProcessId() && p.exeFile == selfName);
    EXPECT_TRUE(found) << "no entry for " << selfName.size();

    const std::wstring name = L"Local\\OrvaneTest" + std::to_wstring(::GetCurrentProcessId());
    NamedMutex first, second;
    // A second Create on the same name reports it exists; once the first is closed, Created again
    // shows that nothing left from the earlier result keeps the name alive.
    EXPECT_EQ(first.Create(name), NamedMutex::Result::Created);
    EXPECT_EQ(second.Create(name), NamedMutex::Result::AlreadyExists);
    first.Close();
    EXPECT_EQ(second.Create(name), NamedMutex::Result::Created);

    // A drive letter with or without a trailing backslash names a root; a folder on that drive
    // does not.
    EXPECT_EQ(DriveTypeOf(L"C:"), DriveType::Fixed);
    EXPECT_EQ(DriveTypeOf(L"C:\\"), DriveType::Fixed);
    EXPECT_EQ(DriveTypeOf(L"C:\\Windows"), DriveType::NoRootDir);
    DiskSpace space;
    // Lower-case drive letters are accepted too.
    EXPECT_TRUE(DiskFreeSpace(L"c:", &space));
    EXPECT_GT(space.total, 0u);

    const std::wstring temp = GetTempDirectory();
    ASSERT_FALSE(temp.empty());
    // SetUp relies on this trailing backslash when it appends a name straight onto the path.
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_NE(GetAttributes(temp) & kAttrDirectory, 0u);
    EXPECT_NE(GetAttributes(self), kAttrInvalid);
}

TEST_F(WinPlatformTest, ShellLinkIsWrittenAndReplaced) {
    // COM is initialized before the link calls and released after them; the special-folder lookup
    // runs after the release.
    ASSERT_TRUE(InitializeCom());
    const std::wstring link = In(L"Orvane云电脑.lnk");
    EXPECT_TRUE(CreateShellLink(link, GetModuleFileName(), dir_, L"云电脑"));
    // Writing the same link path a second time replaces the link and still succeeds.
    EXPECT_TRUE(CreateShellLink(link, GetModuleFileName(), dir_, L"again"));
    EXPECT_NE(GetAttributes(link), kAttrInvalid);
    // An empty target makes link creation fail.
    EXPECT_FALSE(CreateShellLink(In(L"x.lnk"), L"", dir_, L""));
    UninitializeCom();
    EXPECT_FALSE(GetSpecialFolder(SpecialFolder::Desktop).empty());
}

}  // namespace
