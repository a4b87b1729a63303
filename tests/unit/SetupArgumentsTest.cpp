/*
 * Checks the setup command-line parser: which word lists give which command and flags, which are
 * refused with which message and reason code, that help and version win over mistakes, and that
 * the usage text names every command, option and some exit codes. Each case parses into a fresh
 * SetupArguments with its own error string, and the fixture holds a ScopedSystemRoot for the whole
 * of each test.
 */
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
    // Expected results for one word list; force and help are checked as false for every one of
    // them.
    struct Case {
        std::vector<std::wstring> args;
        SetupCommand command;
        bool hasDir;
        std::wstring dir;
        bool quiet, json, noStart;
    };
    // The empty list gives Install with no option set, so Install is the default command; --dir
    // takes the next word as its value even when it looks like an option, which is why json stays
    // false in the last case.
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
        // Tags failures with the case index, since the cases have no names.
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
    // --force is accepted with install, here the default command, and may stand before --dir.
    ASSERT_TRUE(ParseSetupArguments({L"--force", L"--dir", L"Z:\\srv"}, &parsed, &error)) << error;
    EXPECT_TRUE(parsed.force);
    EXPECT_EQ(parsed.command, SetupCommand::Install);
}

// Each refusal has its text and its stable reason code; what was read before the fault
// (the command, when one was named) stays in the result for the JSON object.
TEST_F(SetupArgumentsTest, RefusedCommandLinesSayWhy) {
    // Expected outcome of one refused list: the exact message, the reason code read from that
    // message, and whether a command had been read and which.
    struct Case {
        std::vector<std::wstring> args;
        const char* text;
        const char* reason;
        bool commandGiven;
        SetupCommand command;
    };
    // Commands match only in lower case; a value option with nothing after it or an empty '='
    // value is missing, unlike an empty --dir after a word; an option given twice is refused
    // whether written as two words or with '='; an option with a command it does not fit names
    // both.
    const Case cases[] = {
        {{L"instal"}, "unknown command 'instal'", "unknown-command", false, SetupCommand::Install},
        {{L"INSTALL"}, "unknown command 'INSTALL'", "unknown-command", false, SetupCommand::Install},
        {{L"--forced"}, "unknown option '--forced'", "unknown-option", false, SetupCommand::Install},
        {{L"upgrade", L"--force"}, "--force applies to install only, not to upgrade", "option-not-for-command", true,
         SetupCommand::Upgrade},
        {{L"install", L"repair"}, "more than one command: 'repair'", "more-than-one-command", true,
         SetupCommand::Install},
        {{L"--dir"}, "--dir needs a directory", "missing-value", false, SetupCommand::Install},
        {{L"check", L"--log"}, "--log needs a file", "missing-value", true, SetupCommand::Check},
        {{L"check", L"--log="}, "--log needs a file", "missing-value", true, SetupCommand::Check},
        {{L"--dir", L"C:\\a", L"--dir=C:\\b"}, "--dir given twice", "repeated-option", false, SetupCommand::Install},
        {{L"--log", L"a", L"--log", L"b"}, "--log given twice", "repeated-option", false, SetupCommand::Install},
        {{L"repair", L"--dir", L"C:\\a"}, "--dir applies to install only, not to repair", "option-not-for-command",
         true, SetupCommand::Repair},
        {{L"check", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to check",
         "option-not-for-command", true, SetupCommand::Check},
        {{L"start", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to start",
         "option-not-for-command", true, SetupCommand::Start},
        {{L"uninstall", L"--no-start"}, "--no-start applies to install, upgrade and repair, not to uninstall",
         "option-not-for-command", true, SetupCommand::Uninstall},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        SetupArguments parsed;
        std::string error;
        EXPECT_FALSE(ParseSetupArguments(cases[i].args, &parsed, &error));
        EXPECT_EQ(error, cases[i].text);
        // The reason code is taken from the message text, so a changed message must keep matching
        // its code.
        EXPECT_STREQ(ArgumentErrorReason(error), cases[i].reason);
        // commandGiven is false when the fault came before or instead of a command word, and
        // command then keeps the Install default.
        EXPECT_EQ(parsed.commandGiven, cases[i].commandGiven);
        EXPECT_EQ(parsed.command, cases[i].command);
    }
}

TEST_F(SetupArgumentsTest, LogFileIsTakenAsGiven) {
    // The file name is kept as typed, blanks and non-ASCII characters included, whether given as
    // two words or with '=' and before or after the command.
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"check", L"--log", L"/tmp/云 setup.log"}, {L"--log=/tmp/云 setup.log", L"check"}}) {
        SetupArguments parsed;
        std::string error;
        ASSERT_TRUE(ParseSetupArguments(args, &parsed, &error)) << error;
        EXPECT_TRUE(parsed.hasLog);
        EXPECT_EQ(parsed.logFile, L"/tmp/云 setup.log");
        EXPECT_EQ(parsed.command, SetupCommand::Check);
    }
}

// A help or version flag anywhere makes the parse succeed, even with an unknown command or option
// beside it; -h counts as help.
TEST_F(SetupArgumentsTest, HelpAndVersionWinEvenBesideMistakes) {
    struct Case {
        std::vector<std::wstring> args;
        bool help, version;
    };
    const Case cases[] = {
        {{L"--help"}, true, false},
        {{L"bogus", L"-h"}, true, false},
        {{L"install", L"--dir", L"x", L"--help"}, true, false},
        {{L"--version"}, false, true},
        {{L"--frobnicate", L"--version"}, false, true},
    };
    for (const Case& c : cases) {
        SetupArguments parsed;
        std::string error;
        ASSERT_TRUE(ParseSetupArguments(c.args, &parsed, &error));
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.version, c.version);
    }
}

TEST_F(SetupArgumentsTest, UsageNamesEveryCommandOptionAndExitCode) {
    // Words are searched rather than the whole text compared, so the wording may change around
    // them.
    const std::string usage = SetupUsage();
    for (const char* word : {"check", "install", "upgrade", "repair", "uninstall", "start", "--dir", "--quiet",
                             "--json", "--no-start", "--force", "--log FILE", "--version", "ORVANE_ROOT",
                             "Installer<YYYYMMDD>.log"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    // Pins the line break inside the text for exit code 12.
    EXPECT_NE(usage.find("12 the\nclient could not be started"), std::string::npos);
    EXPECT_NE(usage.find("13 the installation could not be written"), std::string::npos);
    // Ends in a newline, so printing it leaves the cursor on a fresh line.
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
