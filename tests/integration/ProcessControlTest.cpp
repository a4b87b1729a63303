#include "install/ProcessControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/Processes.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunningProgram;
using testing_support::ScopedSystemRoot;

// Children run a copy of a harmless program under client-like names of this test's own
// ("ovClient-<test pid>.exe"): an installer of an older build on the same machine still
// ends processes by name across the machine.
class ProcessControlTest : public ::testing::Test {
protected:
    static std::string Name(const std::string& stem) {
        return stem + "-" + std::to_string(platform::CurrentProcessId()) + ".exe";
    }
    static std::wstring WideName(const std::string& stem) {
        const std::string name = Name(stem);
        return std::wstring(name.begin(), name.end());
    }
    static std::string Found() {
        return testing_support::DescribeProcesses(
            {Name("OVCLIENT"), Name("ovClient"), Name("ovclient"), Name("QtWebEngineProcess")});
    }

    std::string Program(const std::string& name, const std::string& from = "/bin/sleep") {
        const std::string dir = root_.path() + "/bin/" + std::to_string(counter_++);
        fs::create_directories(dir);
        fs::copy_file(from, dir + "/" + name);
        return dir + "/" + name;
    }
    std::unique_ptr<RunningProgram> Start(const std::string& program) {
        auto child = std::make_unique<RunningProgram>(program, std::vector<std::string>{program, "60"});
        EXPECT_TRUE(child->WaitUntilStarted(5000));
        return child;
    }

    ScopedSystemRoot root_;
    int counter_ = 0;
};

TEST_F(ProcessControlTest, FindsTheClientRegardlessOfLetterCase) {
    auto client = Start(Program(Name("OVCLIENT")));
    EXPECT_EQ(static_cast<uint32_t>(client->pid()), FindProcessByName(WideName("ovClient"))) << Found();
    const std::wstring name = WideName("ovClient");
    EXPECT_EQ(0u, FindProcessByName(name.substr(0, name.size() - 4))) << Found();  // the whole name must match
    EXPECT_EQ(0u, FindProcessByName(WideName("QtWebEngineProcess"))) << Found();
}

TEST_F(ProcessControlTest, OfTwoProcessesOnlyTheFirstIsEnded) {
    auto a = Start(Program(Name("ovClient")));
    auto b = Start(Program(Name("ovClient")));
    RunningProgram* first = a->pid() < b->pid() ? a.get() : b.get();
    RunningProgram* second = first == a.get() ? b.get() : a.get();

    const uint32_t found = FindProcessByName(WideName("ovclient"));
    ASSERT_EQ(static_cast<uint32_t>(first->pid()), found) << Found();
    EXPECT_NE(0, TerminateProcessById(found));
    EXPECT_EQ(128 + 9, first->Wait(5000));
    EXPECT_TRUE(first->KilledBySigkill());
    EXPECT_TRUE(second->Running());
    EXPECT_EQ(static_cast<uint32_t>(second->pid()), FindProcessByName(WideName("ovClient"))) << Found();
}

TEST_F(ProcessControlTest, ReplacedExecutableIsStillFoundByItsName) {
    const std::string program = Program(Name("QtWebEngineProcess"));
    auto child = Start(program);
    fs::remove(program);  // an upgrade replaced the file while the process runs
    EXPECT_EQ(static_cast<uint32_t>(child->pid()), FindProcessByName(WideName("QtWebEngineProcess"))) << Found();
}

TEST_F(ProcessControlTest, EndedOrUnknownProcessesCannotBeTerminated) {
    auto child = Start(Program(Name("ovClient")));
    const uint32_t pid = static_cast<uint32_t>(child->pid());
    child->Kill();
    // Ended but not yet reaped: no longer listed, no longer to be ended.
    for (int i = 0; i < 500 && FindProcessByName(WideName("ovClient")) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(0u, FindProcessByName(WideName("ovClient"))) << Found();
    EXPECT_EQ(0, TerminateProcessById(pid));
    child->Wait(5000);
    EXPECT_EQ(0, TerminateProcessById(pid));
    EXPECT_EQ(0, TerminateProcessById(0));
}

// Every copy of the client is ended, whatever the letter case of its name; others stay.
TEST_F(ProcessControlTest, EveryProcessOfTheNameIsEnded) {
    auto a = Start(Program(Name("ovClient")));
    auto b = Start(Program(Name("OVCLIENT")));
    auto browser = Start(Program(Name("QtWebEngineProcess")));
    unsigned ended = 0;
    EXPECT_TRUE(EndProcessesByName(WideName("ovClient"), 0, &ended));
    EXPECT_EQ(2u, ended);
    EXPECT_EQ(128 + 9, a->Wait(5000));
    EXPECT_EQ(128 + 9, b->Wait(5000));
    EXPECT_TRUE(browser->Running());

    EXPECT_TRUE(EndProcessesByName(WideName("ovClient"), 0, &ended)) << "none left is fine";
    EXPECT_EQ(0u, ended);
}

// A listed process that has gone by the time it is to be ended counts as ended.
TEST_F(ProcessControlTest, ProcessGoneBeforeItsEndCountsAsEnded) {
    auto child = Start(Program(Name("ovClient")));
    const uint32_t pid = static_cast<uint32_t>(child->pid());
    child->Kill();
    child->Wait(5000);
    EXPECT_EQ(0, TerminateProcessById(pid));
    EXPECT_TRUE(EndListedProcess(pid, WideName("ovClient")));
}

// A client that is started again as soon as it is ended is not chased for ever.
TEST_F(ProcessControlTest, ClientThatKeepsComingBackIsGivenUpOn) {
    const std::string client = Program(Name("ovClient"));
    RunningProgram restarter("/bin/sh", {"sh", "-c", "exec 2>/dev/null; while :; do \"$0\" 60; done", client});
    ASSERT_TRUE(testing_support::WaitUntil([&] { return FindProcessByName(WideName("ovClient")) != 0; },
                                           std::chrono::seconds(10)));
    unsigned ended = 0;
    EXPECT_FALSE(EndProcessesByName(WideName("ovClient"), 1000, &ended));
    EXPECT_GE(ended, 2u);
    restarter.Kill();
    restarter.Wait(5000);
    EXPECT_TRUE(EndProcessesByName(WideName("ovClient"), 0));
}

// The installer never finds (and so never ends) itself, even under the searched name: a
// copy of this test program runs the check below as a child and answers by exit code.
TEST(ProcessControlSelfTest, NeverFindsItsOwnProcess) {
    if (const char* probe = std::getenv("ORVANE_SELF_PROBE")) {
        const uint32_t other = static_cast<uint32_t>(std::atoi(probe));
        std::exit(FindProcessByName(L"selfprobe.exe") == other ? 0 : 1);
    }
    ScopedSystemRoot root;
    const std::string dir = root.path() + "/bin";
    fs::create_directories(dir + "/other");
    const std::string self = dir + "/selfprobe.exe";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), self);
    fs::copy_file("/bin/sleep", dir + "/other/selfprobe.exe");
    const std::vector<std::string> args = {self, "--gtest_filter=ProcessControlSelfTest.*"};

    RunningProgram alone(self, args, {"ORVANE_SELF_PROBE=0"});
    EXPECT_EQ(0, alone.Wait(30000));

    RunningProgram other(dir + "/other/selfprobe.exe", {"selfprobe.exe", "60"});
    ASSERT_TRUE(other.WaitUntilStarted(5000));
    RunningProgram withOther(self, args, {"ORVANE_SELF_PROBE=" + std::to_string(other.pid())});
    EXPECT_EQ(0, withOther.Wait(30000));
}

}  // namespace
