/*
 * Tests ParseInstallerCommandLine on argument lists. It takes --help or -h and --verbose out
 * wherever they stand and sets the matching flags. The remaining arguments are joined with spaces,
 * keeping their case, and an argument that is empty or holds a space is wrapped in double quotes.
 */
#include "app/InstallerCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program's own options come out; the rest reaches the driver as the system would
// hand it over.
TEST(InstallerCommandLineTest, OwnOptionsAreTakenOutTheRestIsTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool help, verbose;
        std::string commandLine;
    };
    const Case cases[] = {
        {{}, false, false, ""},
        {{"repair"}, false, false, "repair"},
        {{"--verbose", "uninstall"}, false, true, "uninstall"},
        {{"UNINSTALL", "--verbose"}, false, true, "UNINSTALL"},
        {{"--help"}, true, false, ""},
        {{"repair", "-h"}, true, false, "repair"},
        {{"a b", ""}, false, false, "\"a b\" \"\""},
    };
    for (const Case& c : cases) {
        // The expected command line labels each case, so a failure shows which list broke.
        SCOPED_TRACE(c.commandLine);
        const InstallerCommandLine parsed = ParseInstallerCommandLine(c.args);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.verbose, c.verbose);
        EXPECT_EQ(parsed.commandLine, c.commandLine);
    }
}

}  // namespace
