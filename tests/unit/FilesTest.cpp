/*
 * Tests for the platform file layer: opening with each create disposition, reading and writing,
 * sharing between handles and between processes, the read-only attribute, deletion, replacing
 * moves, one-level directories, directory listing and the per-thread last error. Each test builds
 * its files under a ScopedSystemRoot at drive-letter paths. It then checks both the return value
 * and the number left in platform::LastError(), which the named constants below give. Opening,
 * deleting and moving are checked against one another: a handle held by one call decides what a
 * later call may do to the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::FileAccess;
using platform::FileCreate;
using platform::FileShare;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;

// Error numbers compared with platform::LastError(), named for the conditions the tests expect.
constexpr uint32_t kNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kSharing = 32,
                   kFileExists = 80, kDirNotEmpty = 145, kAlreadyExists = 183, kDirectory = 267;

class FilesTest : public testing::Test {
protected:
    // A file at C:\work\name holding bytes.
    std::wstring MakeFile(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = L"C:\\work\\" + name;
        WriteFileBytes(root_.Native(path), bytes);
        return path;
    }
    std::string Bytes(const std::wstring& path) { return ReadFileBytes(root_.Native(path)); }
    bool Exists(const std::wstring& path) { return fs::exists(root_.Native(path)); }

    ScopedSystemRoot root_;
};

TEST_F(FilesTest, WriteThenReadBack) {
    const std::wstring path = L"C:\\work\\data.bin";
    fs::create_directories(root_.Native(L"C:\\work"));
    // The length is given explicitly because the payload holds a NUL; without it the string would
    // stop after "a". The CR LF checks that bytes pass through without translation.
    const std::string payload("a\0b\r\nc", 6);
    {
        // The inner scope closes this handle before the reopen below; held with no sharing, it
        // would make that open fail.
        File f = File::Open(path, FileAccess::ReadWrite, FileShare::None, FileCreate::CreateNew);
        ASSERT_TRUE(f.IsOpen());
        size_t written = 0;
        EXPECT_TRUE(f.Write(payload.data(), payload.size(), &written));
        EXPECT_EQ(written, payload.size());
    }
    File f = File::Open(path, FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
    ASSERT_TRUE(f.IsOpen());
    // The buffer is larger than the payload, so one read returns all 6 bytes and n reports how
    // many came back.
    std::string got(16, '\0');
    size_t n = 0;
    ASSERT_TRUE(f.Read(got.data(), got.size(), &n));
    EXPECT_EQ(got.substr(0, n), payload);
    // A read at end of file still succeeds and reports 0 bytes.
    ASSERT_TRUE(f.Read(got.data(), got.size(), &n));
    EXPECT_EQ(n, 0u);
}

// One row of the create-disposition table: whether the file exists beforehand, the disposition
// used, whether the open succeeds, the last error afterwards and the contents left.
struct CreateCase {
    const char* name;
    bool exists;
    FileCreate create;
    bool opens;
    uint32_t lastError;
    const char* contentAfter;  // nullptr: file absent
};

class CreateDispositionTest : public FilesTest, public testing::WithParamInterface<CreateCase> {};

TEST_P(CreateDispositionTest, BehavesAsWindows) {
    const CreateCase& c = GetParam();
    fs::create_directories(root_.Native(L"C:\\work"));
    const std::wstring path = L"C:\\work\\f.txt";
    if (c.exists) MakeFile(L"f.txt", "old content");
    File f = File::Open(path, FileAccess::ReadWrite, FileShare::ReadWrite, c.create);
    EXPECT_EQ(f.IsOpen(), c.opens);
    // The last error is checked on success too. A fresh create must leave 0, while CreateAlways
    // and OpenAlways that find the file still succeed but report kAlreadyExists.
    EXPECT_EQ(platform::LastError(), c.lastError);
    f.Close();
    if (c.contentAfter) {
        EXPECT_EQ(Bytes(path), c.contentAfter);
    } else {
        EXPECT_FALSE(Exists(path));
    }
}

// Only CreateAlways empties an existing file; CreateNew refuses it and leaves the old contents,
// and OpenExisting on a missing file creates nothing.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, CreateDispositionTest,
    testing::Values(
        CreateCase{"CreateAlwaysNew", false, FileCreate::CreateAlways, true, 0, ""},
        CreateCase{"CreateAlwaysTruncates", true, FileCreate::CreateAlways, true, kAlreadyExists, ""},
        CreateCase{"CreateNewNew", false, FileCreate::CreateNew, true, 0, ""},
        CreateCase{"CreateNewExisting", true, FileCreate::CreateNew, false, kFileExists, "old content"},
        CreateCase{"OpenExistingMissing", false, FileCreate::OpenExisting, false, kNotFound, nullptr},
        CreateCase{"OpenExistingKeeps", true, FileCreate::OpenExisting, true, 0, "old content"},
        CreateCase{"OpenAlwaysNew", false, FileCreate::OpenAlways, true, 0, ""},
        CreateCase{"OpenAlwaysKeeps", true, FileCreate::OpenAlways, true, kAlreadyExists, "old content"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, MissingDirectoryIsPathNotFound) {
    File f = File::Open(L"C:\\no\\such\\f.txt", FileAccess::Write, FileShare::None,
                        FileCreate::CreateAlways);
    EXPECT_FALSE(f.IsOpen());
    // A missing parent directory is reported as kPathNotFound, not kNotFound.
    EXPECT_EQ(platform::LastError(), kPathNotFound);
}

TEST_F(FilesTest, DirectoryCannotBeOpenedAsAFile) {
    fs::create_directories(root_.Native(L"C:\\work\\dir"));
    File f = File::Open(L"C:\\work\\dir", FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
    EXPECT_FALSE(f.IsOpen());
    // A directory cannot be opened as a file; the error is access denied.
    EXPECT_EQ(platform::LastError(), kAccessDenied);
}

// The holder opens for read and write with holderShare, and then a second handle asks for read
// access with otherShare.
struct ShareCase {
    const char* name;
    FileShare holderShare;
    FileShare otherShare;
    bool otherOpens;
};

class SharingTest : public FilesTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(SharingTest, NoSharingShutsOthersOut) {
    const ShareCase& c = GetParam();
    const std::wstring path = MakeFile(L"held.txt", "held bytes");
    File holder = File::Open(path, FileAccess::ReadWrite, c.holderShare, FileCreate::OpenExisting);
    ASSERT_TRUE(holder.IsOpen());
    File other = File::Open(path, FileAccess::Read, c.otherShare, FileCreate::OpenExisting);
    EXPECT_EQ(other.IsOpen(), c.otherOpens);
    // The last error is only defined here when the second open fails.
    if (!c.otherOpens) {
        EXPECT_EQ(platform::LastError(), kSharing);
    }
}

// The last row fails even though the holder shares everything, because the second opener asks for
// the file alone while it is already open.
INSTANTIATE_TEST_SUITE_P(
    Modes, SharingTest,
    testing::Values(ShareCase{"HeldWithoutSharing", FileShare::None, FileShare::ReadWrite, false},
                    ShareCase{"HeldWithoutSharingOtherWantsNone", FileShare::None, FileShare::None, false},
                    ShareCase{"SharedReadOtherShares", FileShare::Read, FileShare::ReadWrite, true},
                    ShareCase{"SharedOtherWantsItAlone", FileShare::ReadWrite, FileShare::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, HeldFileIsNeitherTruncatedNorDeleted) {
    const std::wstring path = MakeFile(L"held.txt", "held bytes");
    File holder = File::Open(path, FileAccess::ReadWrite, FileShare::None, FileCreate::OpenExisting);
    ASSERT_TRUE(holder.IsOpen());

    // CreateAlways would truncate, but the sharing check comes first, so the held file keeps its
    // bytes.
    File other = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(platform::LastError(), kSharing);
    EXPECT_FALSE(platform::DeleteFileAt(path));
    EXPECT_EQ(platform::LastError(), kSharing);
    EXPECT_EQ(Bytes(path), "held bytes");

    holder.Close();
    // Deletion succeeds as soon as the only handle is closed.
    EXPECT_TRUE(platform::DeleteFileAt(path));
    EXPECT_FALSE(Exists(path));
}

TEST_F(FilesTest, FileOpenWithSharingStillCannotBeDeleted) {
    const std::wstring path = MakeFile(L"open.txt", "x");
    File reader = File::Open(path, FileAccess::Read, FileShare::ReadWrite, FileCreate::OpenExisting);
    ASSERT_TRUE(reader.IsOpen());
    // Even a handle that shares read and write blocks deletion with a sharing error.
    EXPECT_FALSE(platform::DeleteFileAt(path));
    EXPECT_EQ(platform::LastError(), kSharing);
}

TEST_F(FilesTest, HeldByAnotherProcess) {
    const std::wstring path = MakeFile(L"held.txt", "held bytes");
    // Marker files form the handshake: the child writes ready once its handle is open, then waits
    // for the parent to write release.
    const std::string ready = root_.path() + "/ready", release = root_.path() + "/release";
    testing_support::ChildProcess child([&] {
        File f = File::Open(path, FileAccess::ReadWrite, FileShare::None, FileCreate::OpenExisting);
        // Exit codes 2 and 3 tell a failed open apart from a timed-out wait for release.
        if (!f.IsOpen()) return 2;
        WriteFileBytes(ready, "");
        return testing_support::WaitForFile(release) ? 0 : 3;
    });
    // The probes below run only after the child reports its handle is open; without this the
    // parent could test the file before the lock exists.
    ASSERT_TRUE(testing_support::WaitForFile(ready));
    EXPECT_FALSE(File::Open(path, FileAccess::Read, FileShare::ReadWrite, FileCreate::OpenExisting).IsOpen());
    EXPECT_EQ(platform::LastError(), kSharing);
    EXPECT_FALSE(platform::DeleteFileAt(path));
    WriteFileBytes(release, "");
    // The child closes its handle when it returns, so after Wait the file can be deleted.
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_TRUE(platform::DeleteFileAt(path));
}

// Root ignores permission bits; the read-only attribute must hold for it too.
TEST_F(FilesTest, ReadOnlyFileRefusesWritesAndDeletion) {
    const std::wstring path = MakeFile(L"ro.txt", "keep me");
    ASSERT_TRUE(platform::SetAttributes(path, platform::kAttrReadOnly));
    // Exactly the read-only bit is reported, with no other flags set.
    EXPECT_EQ(platform::GetAttributes(path), platform::kAttrReadOnly);

    EXPECT_FALSE(platform::DeleteFileAt(path));
    EXPECT_EQ(platform::LastError(), kAccessDenied);
    // Every disposition that could write to the file is denied with access denied.
    for (FileCreate create : {FileCreate::OpenExisting, FileCreate::OpenAlways, FileCreate::CreateAlways}) {
        EXPECT_FALSE(File::Open(path, FileAccess::Write, FileShare::None, create).IsOpen());
        EXPECT_EQ(platform::LastError(), kAccessDenied);
    }
    // CreateAlways would truncate the file, so it is refused even with read-only access.
    EXPECT_FALSE(File::Open(path, FileAccess::Read, FileShare::None, FileCreate::CreateAlways).IsOpen());
    EXPECT_TRUE(File::Open(path, FileAccess::Read, FileShare::Read, FileCreate::OpenExisting).IsOpen());
    EXPECT_EQ(Bytes(path), "keep me");

    // Clearing the attribute with kAttrNormal is enough to allow deletion again.
    ASSERT_TRUE(platform::SetAttributes(path, platform::kAttrNormal));
    EXPECT_EQ(platform::GetAttributes(path), platform::kAttrNormal);
    EXPECT_TRUE(platform::DeleteFileAt(path));
}

TEST_F(FilesTest, AttributesGivenAtCreationApplyToTheNewFile) {
    fs::create_directories(root_.Native(L"C:\\work"));
    const std::wstring path = L"C:\\work\\new.txt";
    File f = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateNew,
                        platform::kAttrReadOnly);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.Write("abc", 3));  // the handle that made it still writes
    f.Close();
    // The read-only attribute shows only on the file once its creating handle is closed, and the
    // bytes it wrote are kept.
    EXPECT_EQ(platform::GetAttributes(path), platform::kAttrReadOnly);
    EXPECT_EQ(Bytes(path), "abc");
}

TEST_F(FilesTest, AttributesOfDirectoriesAndMissingPaths) {
    fs::create_directories(root_.Native(L"C:\\work\\dir"));
    EXPECT_EQ(platform::GetAttributes(L"C:\\work\\dir"), platform::kAttrDirectory);
    // Read-only is not kept on a directory: files can still be made inside it.
    EXPECT_TRUE(platform::SetAttributes(L"C:\\work\\dir", platform::kAttrReadOnly));
    // A trailing backslash is accepted, and the directory's attributes still show only
    // kAttrDirectory.
    EXPECT_EQ(platform::GetAttributes(L"C:\\work\\dir\\"), platform::kAttrDirectory);
    EXPECT_TRUE(File::Open(L"C:\\work\\dir\\in.txt", FileAccess::Write, FileShare::None,
                           FileCreate::CreateNew).IsOpen());

    EXPECT_EQ(platform::GetAttributes(L"C:\\work\\missing"), platform::kAttrInvalid);
    EXPECT_EQ(platform::LastError(), kNotFound);
    // As with opening, a missing file is kNotFound and a missing parent is kPathNotFound.
    EXPECT_EQ(platform::GetAttributes(L"C:\\nowhere\\missing"), platform::kAttrInvalid);
    EXPECT_EQ(platform::LastError(), kPathNotFound);
    EXPECT_FALSE(platform::SetAttributes(L"C:\\work\\missing", platform::kAttrNormal));
    // An empty path has no attributes.
    EXPECT_EQ(platform::GetAttributes(L""), platform::kAttrInvalid);
}

TEST_F(FilesTest, DeleteFileErrors) {
    fs::create_directories(root_.Native(L"C:\\work\\dir"));
    // DeleteFileAt removes files only: a directory gives access denied and stays.
    EXPECT_FALSE(platform::DeleteFileAt(L"C:\\work\\dir"));
    EXPECT_EQ(platform::LastError(), kAccessDenied);
    EXPECT_TRUE(Exists(L"C:\\work\\dir"));
    EXPECT_FALSE(platform::DeleteFileAt(L"C:\\work\\missing.txt"));
    EXPECT_EQ(platform::LastError(), kNotFound);
    EXPECT_FALSE(platform::DeleteFileAt(L"C:\\nowhere\\missing.txt"));
    EXPECT_EQ(platform::LastError(), kPathNotFound);
}

TEST_F(FilesTest, DeletingALinkLeavesItsTarget) {
    const std::wstring target = MakeFile(L"target.txt", "t");
    fs::create_symlink(root_.Native(target), root_.Native(L"C:\\work\\link"));
    // The target is made read-only before the link is deleted, so the read-only check must apply
    // to the link and not to what it points to.
    ASSERT_TRUE(platform::SetAttributes(target, platform::kAttrReadOnly));
    EXPECT_TRUE(platform::DeleteFileAt(L"C:\\work\\link"));
    EXPECT_EQ(Bytes(target), "t");
}

TEST_F(FilesTest, MoveReplacingTakesTheTargetsPlaceInOneStep) {
    const std::wstring source = MakeFile(L"new.part", "new bytes");
    const std::wstring target = MakeFile(L"client.exe", "old bytes");
    EXPECT_TRUE(platform::MoveFileReplacing(source, target));
    EXPECT_EQ(Bytes(target), "new bytes");
    EXPECT_FALSE(Exists(source));

    const std::wstring another = MakeFile(L"another.part", "fresh");
    // The target need not exist; the move then simply creates it.
    EXPECT_TRUE(platform::MoveFileReplacing(another, L"C:\\work\\absent.txt"));
    EXPECT_EQ(Bytes(L"C:\\work\\absent.txt"), "fresh");

    // A missing source fails with kNotFound and leaves the target as it was.
    EXPECT_FALSE(platform::MoveFileReplacing(L"C:\\work\\missing.part", target));
    EXPECT_EQ(platform::LastError(), kNotFound);
    EXPECT_EQ(Bytes(target), "new bytes");
}

// What Windows refuses to replace stays as it was, and so does the file meant to replace it.
TEST_F(FilesTest, MoveReplacingRefusesWhatWindowsRefuses) {
    struct Case {
        const char* label;
        std::function<void(const std::wstring& target)> prepare;
        uint32_t error;
    };
    // Declared outside the table so that the held-open case's lambda can assign it by reference
    // and the loop can close it after each case.
    File holder;
    const Case cases[] = {
        {"read-only", [](const std::wstring& t) { platform::SetAttributes(t, platform::kAttrReadOnly); }, kAccessDenied},
        {"held open",
         [&](const std::wstring& t) {
             holder = File::Open(t, FileAccess::Read, FileShare::ReadWrite, FileCreate::OpenExisting);
         },
         kSharing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring source = MakeFile(L"new.part", "new bytes");
        const std::wstring target = MakeFile(L"target.txt", "old bytes");
        // Sets up the condition that blocks the replace: the read-only attribute or an open handle
        // on the target.
        c.prepare(target);
        EXPECT_FALSE(platform::MoveFileReplacing(source, target));
        EXPECT_EQ(platform::LastError(), c.error);
        EXPECT_EQ(Bytes(target), "old bytes");
        EXPECT_EQ(Bytes(source), "new bytes");
        // The handle is released and the attribute reset, so the next case starts from a target
        // that is neither held nor read-only.
        holder.Close();
        platform::SetAttributes(target, platform::kAttrNormal);
    }
    const std::wstring source = MakeFile(L"new.part", "new bytes");
    fs::create_directories(root_.Native(L"C:\\work\\dir\\inside"));
    // A directory cannot be replaced by a file; the move is denied and the directory keeps its
    // contents.
    EXPECT_FALSE(platform::MoveFileReplacing(source, L"C:\\work\\dir"));
    EXPECT_EQ(platform::LastError(), kAccessDenied);
    EXPECT_TRUE(fs::is_directory(root_.Native(L"C:\\work\\dir\\inside")));
}

// A running program's image is in use, as on Windows.
TEST_F(FilesTest, MoveReplacingRefusesARunningProgram) {
    const std::wstring program = L"C:\\work\\sleeper.exe";
    fs::create_directories(root_.Native(L"C:\\work"));
    // A copy of the system sleep program, started under a Windows-style name with an argument of
    // 60.
    fs::copy_file("/bin/sleep", root_.Native(program));
    testing_support::RunningProgram running(root_.Native(program), {"sleeper.exe", "60"});
    // The check waits up to 5000 for the program to start, so the move is tried while its image is
    // surely in use.
    ASSERT_TRUE(running.WaitUntilStarted(5000));
    const std::wstring source = MakeFile(L"new.part", "new bytes");
    EXPECT_FALSE(platform::MoveFileReplacing(source, program));
    EXPECT_EQ(platform::LastError(), kSharing);
    EXPECT_EQ(Bytes(source), "new bytes");
}

TEST_F(FilesTest, DirectoriesMadeAndRemovedOneLevel) {
    // Only one level is made: with C:\a missing, C:\a\b fails with kPathNotFound.
    EXPECT_FALSE(platform::MakeDirectory(L"C:\\a\\b"));
    EXPECT_EQ(platform::LastError(), kPathNotFound);
    ASSERT_TRUE(platform::MakeDirectory(L"C:\\a"));
    // A trailing backslash is accepted when creating.
    ASSERT_TRUE(platform::MakeDirectory(L"C:\\a\\b\\"));
    EXPECT_FALSE(platform::MakeDirectory(L"C:\\a\\b"));
    EXPECT_EQ(platform::LastError(), kAlreadyExists);

    // C:\a still contains b, so it is not empty.
    EXPECT_FALSE(platform::RemoveEmptyDirectory(L"C:\\a"));
    EXPECT_EQ(platform::LastError(), kDirNotEmpty);
    WriteFileBytes(root_.Native(L"C:\\a\\file"), "x");
    EXPECT_FALSE(platform::RemoveEmptyDirectory(L"C:\\a\\file"));
    // A file path given to RemoveEmptyDirectory fails with kDirectory.
    EXPECT_EQ(platform::LastError(), kDirectory);
    EXPECT_TRUE(platform::RemoveEmptyDirectory(L"C:\\a\\b\\"));
    // The second removal finds nothing and fails with kNotFound.
    EXPECT_FALSE(platform::RemoveEmptyDirectory(L"C:\\a\\b"));
    EXPECT_EQ(platform::LastError(), kNotFound);
}

// Collects every entry the pattern matches until Next returns false. When the find fails to open,
// Valid is false and the result is empty.
std::vector<platform::FindData> FindAll(const std::wstring& pattern) {
    std::vector<platform::FindData> out;
    platform::DirectoryFind find(pattern);
    platform::FindData d;
    while (find.Valid() && find.Next(&d)) out.push_back(d);
    return out;
}

TEST_F(FilesTest, FindGivesDotsFirstThenEveryEntry) {
    MakeFile(L"dir\\plain.txt", "p");
    MakeFile(L"dir\\ro.txt", "r");
    ASSERT_TRUE(platform::SetAttributes(L"C:\\work\\dir\\ro.txt", platform::kAttrReadOnly));
    fs::create_directories(root_.Native(L"C:\\work\\dir\\sub"));
    fs::create_directory_symlink(root_.Native(L"C:\\work\\dir\\sub"), root_.Native(L"C:\\work\\dir\\link"));

    const auto entries = FindAll(L"C:\\work\\dir\\*");
    // Six entries: the two dot entries, two files, a subdirectory and a link.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].name, L".");
    EXPECT_EQ(entries[1].name, L"..");
    // Only the dot entries have a fixed order, so the rest are compared as a set of name and
    // attribute pairs.
    std::set<std::pair<std::wstring, uint32_t>> rest;
    for (size_t i = 2; i < entries.size(); ++i) rest.insert({entries[i].name, entries[i].attributes});
    const std::set<std::pair<std::wstring, uint32_t>> expected = {
        {L"plain.txt", platform::kAttrNormal},
        {L"ro.txt", platform::kAttrReadOnly},
        {L"sub", platform::kAttrDirectory},
        {L"link", platform::kAttrNormal},  // a link is never walked into
    };
    EXPECT_EQ(rest, expected);
}

TEST_F(FilesTest, FindWithAFilterAndOnMissingDirectories) {
    MakeFile(L"a.TXT", "");
    MakeFile(L"b.log", "");
    // Matching ignores case: "*.txt" finds a.TXT and not b.log.
    const auto txt = FindAll(L"C:\\work\\*.txt");
    ASSERT_EQ(txt.size(), 1u);
    EXPECT_EQ(txt[0].name, L"a.TXT");

    platform::DirectoryFind none(L"C:\\work\\*.none");
    EXPECT_FALSE(none.Valid());
    // No match in an existing directory is kNotFound; in a missing directory it is kPathNotFound.
    EXPECT_EQ(platform::LastError(), kNotFound);
    platform::DirectoryFind missing(L"C:\\missing\\*");
    EXPECT_FALSE(missing.Valid());
    EXPECT_EQ(platform::LastError(), kPathNotFound);
}

TEST(LastError, IsPerThread) {
    platform::SetLastError(5);
    std::thread([] {
        // A new thread starts with a last error of 0, and setting it there does not change the 5
        // set on the main thread.
        EXPECT_EQ(platform::LastError(), 0u);
        platform::SetLastError(32);
    }).join();
    EXPECT_EQ(platform::LastError(), 5u);
}

}  // namespace
