// Local files that are not what they should be never hang the installer: a FIFO or a
// device in place of a file it reads or writes is refused (a read finds nothing, a write
// fails), and a registry lock that another process keeps is waited for only so long.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "comm/ChannelSettings.h"
#include "platform/Dialogs.h"
#include "platform/FileMapping.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedSystemRoot;

constexpr auto kBound = std::chrono::seconds(60);  // far beyond any honest wait

// Runs step on a thread of its own; false when it has not returned within kBound (the
// thread is then left behind, blocked, and ends with the test program).
bool EndsInTime(std::function<void()> step) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([step = std::move(step), done] {
        step();
        done->set_value();
    }).detach();
    return finished.wait_for(kBound) == std::future_status::ready;
}

enum class Stand { Fifo, Device };

class HostileLocalFilesTest : public ::testing::Test {
protected:
    std::string Native(const std::wstring& path) const { return root_.Native(path); }
    std::wstring Temp() const { return platform::GetTempDirectory(); }

    // A FIFO (no writer, no reader) or a link to an endless device in place of the file.
    void Replace(const std::string& native, Stand stand) {
        fs::create_directories(fs::path(native).parent_path());
        std::error_code ec;
        fs::remove(native, ec);
        if (stand == Stand::Fifo) {
            ASSERT_EQ(::mkfifo(native.c_str(), 0644), 0) << native;
        } else {
            fs::create_symlink("/dev/zero", native);
        }
    }

    ScopedSystemRoot root_;
};

struct FileCase {
    const char* name;
    Stand stand;
};

class ReplacedFileTest : public HostileLocalFilesTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReplacedFileTest, StagedSettingsReadAsMissing) {
    Replace(Native(Temp() + L"dat.ini"), GetParam().stand);
    std::wstring value = L"unchanged";
    ASSERT_TRUE(EndsInTime([&] { value = ReadInstallerSetting(Temp() + L"dat.ini", L"InstallerShortcut"); }));
    EXPECT_EQ(value, L"");
}

TEST_P(ReplacedFileTest, ChannelFileIsNotOpened) {
    const std::string dat = WideToChs(Temp() + L"NetLink.dat"), ini = WideToChs(Temp() + L"NetLink.ini");
    Replace(Native(Temp() + L"NetLink.dat"), GetParam().stand);
    int result = 0;
    ASSERT_TRUE(EndsInTime([&] { result = DecipherFile(dat, "12345678", ini); }));
    EXPECT_EQ(result, -3);
}

TEST_P(ReplacedFileTest, PlainChannelFileIsNotWritten) {
    const std::string dat = WideToChs(Temp() + L"NetLink.dat"), ini = WideToChs(Temp() + L"NetLink.ini");
    fs::create_directories(Native(Temp()));
    testing_support::WriteFileBytes(Native(Temp() + L"NetLink.dat"), std::string(16, 'x'));
    Replace(Native(Temp() + L"NetLink.ini"), GetParam().stand);
    int result = 0;
    ASSERT_TRUE(EndsInTime([&] { result = DecipherFile(dat, "12345678", ini); }));
    EXPECT_EQ(result, -1);
}

TEST_P(ReplacedFileTest, RegistryHiveCountsAsUnreadable) {
    Replace(root_.path() + "/registry/HKCU.reg", GetParam().stand);
    int32_t opened = 0, created = 0;
    ASSERT_TRUE(EndsInTime([&] {
        platform::RegistryKey key;
        opened = key.Open(platform::RegistryRoot::CurrentUser, L"Software\\Orvane");
        created = key.Create(platform::RegistryRoot::CurrentUser, L"Software\\Orvane");
    }));
    EXPECT_NE(opened, platform::kRegistrySuccess);
    EXPECT_NE(created, platform::kRegistrySuccess);
}

TEST_P(ReplacedFileTest, RecordsOfTheEmulationAreDropped) {
    Replace(root_.path() + "/shell.log", GetParam().stand);
    Replace(root_.path() + "/dialogs.log", GetParam().stand);
    size_t opens = 1;
    ASSERT_TRUE(EndsInTime([&] {
        platform::ShellOpen(L"https://127.0.0.1/", L"", L"", platform::ShowState::Show);
        platform::RecordUnattendedMessageBox({L"text", L"caption", platform::DialogButtons::Ok,
                                              platform::DialogIcon::Information});
        opens = platform::ShellOpenHistory().size();
    }));
    EXPECT_EQ(opens, 0u);
}

TEST_P(ReplacedFileTest, FileLayerRefusesIt) {
    const std::wstring path = L"C:\\thing.bin";
    Replace(Native(path), GetParam().stand);
    struct Way {
        platform::FileAccess access;
        platform::FileCreate create;
    };
    for (const Way way : {Way{platform::FileAccess::Read, platform::FileCreate::OpenExisting},
                          Way{platform::FileAccess::ReadWrite, platform::FileCreate::OpenAlways},
                          Way{platform::FileAccess::Write, platform::FileCreate::CreateAlways}}) {
        bool open = true;
        uint32_t error = 0;
        ASSERT_TRUE(EndsInTime([&] {
            platform::File file = platform::File::Open(path, way.access, platform::FileShare::Read, way.create);
            open = file.IsOpen();
            error = platform::LastError();
        }));
        EXPECT_FALSE(open);
        EXPECT_NE(error, 0u);
    }
    bool mapped = true;
    ASSERT_TRUE(EndsInTime([&] {
        platform::FileMapping mapping;
        mapped = mapping.Open(path);
    }));
    EXPECT_FALSE(mapped);
}

INSTANTIATE_TEST_SUITE_P(Stand, ReplacedFileTest,
                         ::testing::Values(FileCase{"Fifo", Stand::Fifo}, FileCase{"Device", Stand::Device}),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Another process keeps the registry's lock: a read finds nothing and a change fails, each
// after a bounded wait; once the lock is free the registry works again.
TEST_F(HostileLocalFilesTest, RegistryLockHeldElsewhereIsWaitedForOnlySoLong) {
    platform::RegistryKey setup;
    ASSERT_EQ(setup.Create(platform::RegistryRoot::CurrentUser, L"Software\\Orvane"), platform::kRegistrySuccess);
    ASSERT_EQ(setup.SetString(L"installDir", L"C:\\x\\"), platform::kRegistrySuccess);

    // A descriptor of its own: the lock conflicts with the layer's as another process's would.
    const int fd = ::open((root_.path() + "/registry/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    int32_t opened = 0, written = 0;
    ASSERT_TRUE(EndsInTime([&] {
        platform::RegistryKey key;
        opened = key.Open(platform::RegistryRoot::CurrentUser, L"Software\\Orvane");
        platform::RegistryKey other;
        written = other.Create(platform::RegistryRoot::CurrentUser, L"Software\\Other");
    }));
    EXPECT_EQ(opened, platform::kRegistryNotFound);
    EXPECT_EQ(written, platform::kRegistryAccessDenied);
    ::close(fd);

    platform::RegistryKey key;
    ASSERT_EQ(key.Open(platform::RegistryRoot::CurrentUser, L"Software\\Orvane"), platform::kRegistrySuccess);
    std::wstring value;
    EXPECT_EQ(key.QueryString(L"installDir", &value), platform::kRegistrySuccess);
    EXPECT_EQ(value, L"C:\\x\\");
}

}  // namespace
