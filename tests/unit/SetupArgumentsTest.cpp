#include "cli/SetupArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestRoot.h"

namespace {

class SetupArgumentsTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root_;
};

TEST_F(SetupArgumentsTest, AcceptedCommandLines) {
    struct Case {
        std::vector<std::wstring> args;
        SetupCommand command;
        bool hasDir;
        std::wstring dir;
        bool quiet, json, noStart;
    };
    const Case cases[] = {
        {{}, SetupCommand::Install, false, L"", false, false, false},
        {{L"check"}, SetupCommand::Check, false, L"", false, false, false},
        {{L"upgrade", L"--no-start"}, SetupCommand::Upgrade, false, L"", false, false, true},
        {{L"repair", L"--quiet", L"--json"}, SetupCommand::Repair, false, L"", true, true, false},
        {{L"uninstall", L"-q"}, SetupCommand::Uninstall, false, L"", true, false, false},
        {{L"start", L"--json"}, SetupCommand::Start, false, L"", false, true, false},
        // Options may stand before the command; --dir takes the next word or "=".
        {{L"--dir", L"D:\\Apps\\Orvane", L"install"}, SetupCommand::Install, true, L"D:\\Apps\\Orvane", false, false, false},
        {{L"--dir=E:\\云电脑", L"--no-start"}, SetupCommand::Install, true, L"E:\\云电脑", false, false, true},
        // An empty directory is passed on: the install options' empty-path check answers it.
        {{L"install", L"--dir", L""}, SetupCommand::Install, true, L"", false, false, false},
        {{L"--dir", L"--json"}, SetupCommand::Install, true, L"--json", false, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        SetupArguments parsed;
        std::string error;
        ASSERT_TRUE(ParseSetupArguments(c.args, &parsed, &error)) << error;
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.hasDir, c.hasDir);
        EXPECT_EQ(parsed.dir, c.dir);
        EXPECT_EQ(parsed.quiet, c.quiet);
        EXPECT_EQ(parsed.json, c.json);
        EXPECT_EQ(parsed.noStart, c.noStart);
        EXPECT_FALSE(parsed.force);
        EXPECT_FALSE(parsed.help);
    }
    SetupArguments parsed;
    std::string error;
    ASSERT_TRUE(ParseSetupArguments({L"--force", L"--dir", L"Z:\\srv"}, &parsed, &error)) << error;
    EXPECT_TRUE(parsed.force);
    EXPECT_EQ(parsed.command, SetupCommand::Install);
}

TEST_F(SetupArgumentsTest, RefusedCommandLinesSayWhy) {
    struct Case {
        std::vector<std::wstring> args;
        const char* reason;
    };
    const Case cases[] = {
        {{L"instal"}, "unknown command 'instal'"},
        {{L"INSTALL"}, "unknown command 'INSTALL'"},
        {{L"--forced"}, "unknown option '--forced'"},
        {{L"upgrade", L"--force"}, "--force applies to install only, not to upgrade"},
        {{L"install", L"repair"}, "more than one command: 'repair'"},
        {{L"--dir"}, "--dir needs a directory"},
        {{L"--dir", L"C:\\a", L"--dir=C:\\b"}, "--dir given twice"},
        {{L"repair", L"--dir", L"C:\\a"}, "--dir applies to install only, not to repair"},
        {{L"check", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to check"},
        {{L"start", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to start"},
        {{L"uninstall", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to uninstall"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        SetupArguments parsed;
        parsed.quiet = true;  // must stay untouched
        std::string error;
        EXPECT_FALSE(ParseSetupArguments(cases[i].args, &parsed, &error));
        EXPECT_EQ(error, cases[i].reason);
        EXPECT_TRUE(parsed.quiet);
    }
}

TEST_F(SetupArgumentsTest, HelpWinsEvenBesideMistakes) {
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"--help"}, {L"bogus", L"-h"}, {L"install", L"--dir", L"x", L"--help"}}) {
        SetupArguments parsed;
        std::string error;
        ASSERT_TRUE(ParseSetupArguments(args, &parsed, &error));
        EXPECT_TRUE(parsed.help);
    }
}

TEST_F(SetupArgumentsTest, UsageNamesEveryCommandAndExitCode) {
    const std::string usage = SetupUsage();
    for (const char* word : {"check", "install", "upgrade", "repair", "uninstall", "start", "--dir", "--quiet",
                             "--json", "--no-start"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_NE(usage.find("12 the client could not be started"), std::string::npos);
    EXPECT_NE(usage.find("13 the installation could not be written"), std::string::npos);
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
