// Each system root is a machine of its own: the process snapshot lists only the processes
// of this root, so an installer never finds (or ends) a client of another root or an
// unrelated program under the same name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "install/ProcessControl.h"
#include "platform/Processes.h"
#include "platform/Shell.h"
#include "support/ProcessList.h"
#include "support/RunningProgram.h"
#include "support/TestRoot.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DescribeProcesses;
using testing_support::RunningProgram;

bool Listed(int pid) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::SnapshotProcesses(&processes)) return false;
    for (const auto& p : processes) {
        if (p.id == static_cast<uint32_t>(pid)) return true;
    }
    return false;
}

class ProcessSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvane-outside-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        outside_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outside_, ec);
    }

    // A copy of a harmless program under a client-like name of this test's own (an
    // installer of an older build on the machine still ends processes by name).
    std::string Program(const std::string& parent) {
        const std::string dir = parent + "/" + std::to_string(counter_++);
        fs::create_directories(dir);
        fs::copy_file("/bin/sleep", dir + "/" + name_);
        return dir + "/" + name_;
    }
    std::string Found() const { return DescribeProcesses({name_}); }

    testing_support::ScopedSystemRoot root_;
    std::string outside_;
    int counter_ = 0;
    const std::string name_ = "ovClient-" + std::to_string(platform::CurrentProcessId()) + ".exe";
    const std::wstring wideName_{name_.begin(), name_.end()};
};

enum class Where { InsideTheRoot, Outside };
enum class Started { WithThisRoot, WithThisRootThroughALink, WithAnotherRoot, WithoutARoot };

struct SnapshotCase {
    const char* name;
    Where where;
    Started started;
    bool listed;
};

TEST_F(ProcessSnapshotTest, ListsOnlyTheProcessesOfThisRoot) {
    const SnapshotCase cases[] = {
        {"installed client started by this root", Where::InsideTheRoot, Started::WithThisRoot, true},
        {"program elsewhere started by this root", Where::Outside, Started::WithThisRoot, true},
        {"root named through a link", Where::Outside, Started::WithThisRootThroughALink, true},
        {"client of this root started by hand", Where::InsideTheRoot, Started::WithoutARoot, true},
        {"client of another root", Where::Outside, Started::WithAnotherRoot, false},
        {"file of this root run by another root", Where::InsideTheRoot, Started::WithAnotherRoot, false},
        {"unrelated program of the same name", Where::Outside, Started::WithoutARoot, false},
    };
    fs::create_directories(outside_ + "/other-root");
    fs::create_directory_symlink(root_.path(), outside_ + "/link-to-root");
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = Program(c.where == Where::InsideTheRoot ? root_.path() + "/drives/c" : outside_);
        std::string env = "ORVANE_ROOT=";
        if (c.started == Started::WithThisRoot) env += root_.path();
        if (c.started == Started::WithThisRootThroughALink) env += outside_ + "/link-to-root/";
        if (c.started == Started::WithAnotherRoot) env += outside_ + "/other-root";
        RunningProgram child(program, {program, "60"}, {env});
        ASSERT_TRUE(child.WaitUntilStarted(5000));
        EXPECT_EQ(c.listed, Listed(child.pid())) << Found();
        EXPECT_EQ(c.listed ? static_cast<uint32_t>(child.pid()) : 0u, FindProcessByName(wideName_))
            << Found();
    }
}

// A program the installer starts runs on the same emulated machine, wherever its file is,
// also when the installer's own environment names no root or another one.
TEST_F(ProcessSnapshotTest, AProgramStartedHereBelongsToThisRoot) {
    const std::string program = Program(outside_);
    const std::wstring windowsPath = L"Z:" + fs::path(program).wstring();
    setenv("ORVANE_ROOT", (outside_ + "/other-root").c_str(), 1);
    const bool opened = platform::ShellOpen(windowsPath, L"60", L"", platform::ShowState::Hide);
    setenv("ORVANE_ROOT", root_.path().c_str(), 1);
    ASSERT_TRUE(opened);
    uint32_t found = 0;
    EXPECT_TRUE(testing_support::WaitUntil([&] { return (found = FindProcessByName(wideName_)) != 0; },
                                           std::chrono::seconds(10)))
        << Found();
    if (found != 0) {
        EXPECT_EQ(1, TerminateProcessById(found)) << Found();
    }
}

}  // namespace
