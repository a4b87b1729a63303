/*
 * Checks start-up staging, which copies embedded resources into files: the CA bundle, dat.ini and
 * NetLink.dat into the temp directory, and any resource into a given folder. Each write replaces
 * the old file whole, and fails without touching it when the file is held without sharing or is
 * read-only. A missing or empty resource fails and creates nothing. Tests that change the shared
 * resource table register the built entries again before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Staging.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Privilege.h"
#include "platform/Resources.h"
#include "support/ChildProcess.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;

// Bytes of the embedded resource with this id, empty when no bytes are handed out.
std::string ResourceBytes(int id) {
    const auto res = platform::FindModuleResource(L"DATA", id);
    const auto* data = static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res)));
    return data ? std::string(data, platform::SizeofModuleResource(res)) : std::string();
}

class StagingTest : public testing::Test {
protected:
    // GetTempDirectory ends in a separator, as this plain concatenation with a file name needs.
    std::string TempFile(const std::wstring& name) {
        return root_.Native(platform::GetTempDirectory() + name);
    }
    ScopedSystemRoot root_;
};

TEST_F(StagingTest, CaBundleReplacesAnOlderLongerFileWhole) {
    const std::string bundle = ResourceBytes(104);
    ASSERT_FALSE(bundle.empty());
    // The old file is 5000 bytes longer than the bundle, so a write that kept the old length would
    // leave a tail.
    WriteFileBytes(TempFile(L"cacert.pem"), std::string(bundle.size() + 5000, 'O'));
    EXPECT_TRUE(StageCaBundle());
    EXPECT_EQ(ReadFileBytes(TempFile(L"cacert.pem")), bundle);
    // The staged file is left with normal attributes only.
    EXPECT_EQ(platform::GetAttributes(platform::GetTempDirectory() + L"cacert.pem"), platform::kAttrNormal);
}

TEST_F(StagingTest, DatIniIsReplacedAtEveryStart) {
    const auto datIni = platform::FindModuleResource(L"DATA", 105);
    ASSERT_NE(datIni, nullptr);
    EXPECT_TRUE(StageResourceToTemp(L"dat.ini", datIni));
    WriteFileBytes(TempFile(L"dat.ini"), "\r\n[Installer]\r\nInstallType = 1\r\n");  // edited by hand
    // Staging again overwrites the edited copy, so each start gets the embedded contents.
    EXPECT_TRUE(StageResourceToTemp(L"dat.ini", datIni));
    EXPECT_EQ(ReadFileBytes(TempFile(L"dat.ini")), ResourceBytes(105));
}

TEST_F(StagingTest, FileHeldWithoutSharingIsNotReplaced) {
    WriteFileBytes(TempFile(L"NetLink.dat"), "held by another program");
    // Opened with no sharing, the file cannot be opened for the write, so staging fails and the
    // old bytes stay.
    platform::File holder = platform::File::Open(platform::GetTempDirectory() + L"NetLink.dat",
                                                 platform::FileAccess::ReadWrite, platform::FileShare::None,
                                                 platform::FileCreate::OpenExisting);
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_FALSE(StageResourceToTemp(L"NetLink.dat", platform::FindModuleResource(L"DATA", 152)));
    holder.Close();
    EXPECT_EQ(ReadFileBytes(TempFile(L"NetLink.dat")), "held by another program");
    // The start-up goes on; the next start replaces it.
    EXPECT_TRUE(StageResourceToTemp(L"NetLink.dat", platform::FindModuleResource(L"DATA", 152)));
    EXPECT_EQ(ReadFileBytes(TempFile(L"NetLink.dat")), ResourceBytes(152));
}

TEST_F(StagingTest, ReadOnlyFileIsNotReplaced) {
    WriteFileBytes(TempFile(L"dat.ini"), "old");
    // A read-only file is refused, not cleared: staging fails and the content stays.
    ASSERT_TRUE(platform::SetAttributes(platform::GetTempDirectory() + L"dat.ini", platform::kAttrReadOnly));
    EXPECT_FALSE(StageResourceToTemp(L"dat.ini", platform::FindModuleResource(L"DATA", 105)));
    EXPECT_EQ(ReadFileBytes(TempFile(L"dat.ini")), "old");
}

TEST_F(StagingTest, EmptyOrMissingResourcesFail) {
    // A C++ array cannot have zero elements, so a one-byte array backs the entry and the size 0
    // makes it empty.
    static const unsigned char kNothing[] = {0};
    static const platform::ResourceEntry kEmpty[] = {{L"DATA", 152, kNothing, 0}};
    // The built handles are kept so they can be registered again at the end.
    const platform::ResourceHandle channel = platform::FindModuleResource(L"DATA", 152);
    const platform::ResourceHandle bundle = platform::FindModuleResource(L"DATA", 104);
    platform::RegisterModuleResources(kEmpty, 1);
    // Both the empty entry and a null handle fail, and no file is created.
    EXPECT_FALSE(StageResourceToTemp(L"NetLink.dat", platform::FindModuleResource(L"DATA", 152)));
    EXPECT_FALSE(StageResourceToTemp(L"NetLink.dat", nullptr));
    EXPECT_FALSE(fs::exists(TempFile(L"NetLink.dat")));

    // With the bundle's id removed, StageCaBundle fails and writes nothing.
    platform::UnregisterModuleResource(L"DATA", 104);
    EXPECT_FALSE(StageCaBundle());
    EXPECT_FALSE(fs::exists(TempFile(L"cacert.pem")));
    platform::RegisterModuleResources(channel, 1);  // as built, for whatever runs next
    platform::RegisterModuleResources(bundle, 1);
}

TEST_F(StagingTest, WritesIntoAnyDirectoryByTheSameRule) {
    fs::create_directories(root_.Native(L"C:\\Program Files\\ZeruvoRedur"));
    // The folder and file name are joined, and the folder must exist, as the missing case shows.
    EXPECT_TRUE(WriteResourceToFile(L"C:\\Program Files\\ZeruvoRedur", L"dat.ini",
                                    platform::FindModuleResource(L"DATA", 105)));
    EXPECT_EQ(ReadFileBytes(root_.Native(L"C:\\Program Files\\ZeruvoRedur\\dat.ini")), ResourceBytes(105));
    EXPECT_FALSE(WriteResourceToFile(L"C:\\missing", L"dat.ini", platform::FindModuleResource(L"DATA", 105)));
}

// An old file that cannot be deleted (its folder refuses it) but can still be opened
// must not keep its tail behind the new bytes.
TEST_F(StagingTest, UndeletableOldFileIsStillReplacedWhole) {
    const std::wstring dir = L"C:\\Program Files\\ZeruvoRedur";
    const std::string nativeDir = root_.Native(dir);
    const std::string file = nativeDir + "/dat.ini";
    WriteFileBytes(file, std::string(4000, 'O'));
    // The file stays writable for everyone while its folder becomes read and search only, so the
    // file can be opened but not deleted or replaced by a new entry.
    fs::permissions(file, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    // The test root must stay searchable for the unprivileged user the child turns into.
    fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(nativeDir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Result as an exit status: 0 when the write succeeds, 1 when it fails; 2 from the child means
    // the drop to an unprivileged user failed.
    const auto stage = [&] {
        return WriteResourceToFile(dir, L"dat.ini", platform::FindModuleResource(L"DATA", 105)) ? 0 : 1;
    };
    // The folder only stops deletion for a user without privileges, so under root the write runs
    // in a child that gives them up, and its exit code carries the result back.
    if (testing_support::RunsAsRoot()) {
        // Root may delete anything; an ordinary user may not delete in that folder.
        testing_support::ChildProcess child([&] {
            return testing_support::BecomeUnprivilegedUser() ? stage() : 2;
        });
        EXPECT_EQ(child.Wait(), 0);
    } else {
        EXPECT_EQ(stage(), 0);
    }
    // Either way the file must hold exactly the resource bytes, with none of the 4000 old bytes
    // after them.
    EXPECT_EQ(ReadFileBytes(file), ResourceBytes(105));
}

TEST(Staging, DebugPrivilegeComesFromThePlatform) {
    // The wrapper must give the same answer as the platform call, whatever privileges the test
    // process has.
    EXPECT_EQ(EnableDebugPrivilege(), platform::EnableDebugPrivilegeInToken());
}

}  // namespace
