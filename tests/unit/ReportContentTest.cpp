/*
 * Checks the installer report line builder, its signer, a field splitter and the MD5 helper.
 * FormatReportContent joins a time stamp, the three members of a MachineIdentity and a
 * tab-separated event line into one tab-separated line, and SignReportContent turns such a line
 * into an upper-case hex digest. SplitFields and the MD5 tests pin the lower-level pieces: how
 * delimiters make pieces, and that MD5_CTX and Md5HexUpper give the same digests however the input
 * is fed. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/InstallerReportData.h"
#include "comm/Md5.h"
#include "orvane/BuildConfig.h"

namespace {

// A line with n tabs has n + 1 fields, so a tab count is a quick check on the field layout.
size_t CountTabs(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\t')); }

TEST(ReportContent, LineOfAnEventOnAMachineWithoutMac) {
    // The first member is the MAC, the second the run id and the third the IP; with the MAC empty,
    // the field after the run id is blank too, which is why four tabs follow the run id.
    const MachineIdentity id{"", "r", "10.1.2.3"};
    const std::string line = FormatReportContent("2024.05.06 07:08:09", id, "28\t1\t\t\t");
    // time, tab, run id, four tabs, IP, two tabs, "28", tab, "1", six tabs
    EXPECT_EQ(line, "2024.05.06 07:08:09\tr\t\t\t\t10.1.2.3\t\t28\t1\t\t\t\t\t\t");
    // The tab count is checked on its own so a failure can tell a wrong field count apart from
    // wrong field text.
    EXPECT_EQ(CountTabs(line), 14u);
}

TEST(ReportContent, EventLinesOfEveryShapeGiveFourteenFields) {
    const MachineIdentity id{"02:AA:BB:CC:DD:07", "0123456789abcdef0000000000000000", "10.1.2.3"};
    struct Case {
        std::string eventLine;
        std::string tail;  // fields 8 to 14
    };
    // Each case pairs an event line with the exact text expected after the fixed head of the line.
    const std::vector<Case> cases = {
        {"28\t9\tA1|E9|\t\t", "28\t9\tA1|E9|\t\t\t\t\t"},
        {"28\t5\t37\t\t", "28\t5\t37\t\t\t\t\t"},
        {"28\t5\ta\tb\tc\t", "28\t5\ta\tb\tc\t\t"},      // a tab in the detail splits it
        {"28\t5\ta\tb\tc\td\t", "28\t5\ta\tb\tc\t\t"},   // more than five pieces: the first five
        {"", "\t\t\t\t\t\t\t\t\t\t\t"},                    // nothing: five one-tab pieces
    };
    for (const Case& c : cases) {
        const std::string line = FormatReportContent("T", id, c.eventLine);
        // The head does not depend on the event line: time, second identity member, first member,
        // two blanks, third member and one more blank, each closed by a tab.
        const std::string head = "T\t0123456789abcdef0000000000000000\t02:AA:BB:CC:DD:07\t\t\t10.1.2.3\t\t";
        // ASSERT ends the test at the first wrong head, since a tail cut at a wrong offset would
        // give a misleading failure.
        ASSERT_EQ(line.substr(0, head.size()), head);
        // The event line is streamed with a failure so the failing case can be found.
        EXPECT_EQ(line.substr(head.size()), c.tail) << c.eventLine;
    }
}

TEST(ReportContent, SignIsMd5OfSecretProjectBusinessAndLine) {
    // The expected digests hold only for the secret compiled into the build, so any other build
    // skips this test rather than failing it.
    if (std::string(ORVANE_REPORT_SECRET) != "Q7XB62XNCR9KZT4KAZHP") GTEST_SKIP() << "built with another secret";
    // Expected digests computed with md5sum over the UTF-8 sign text.
    EXPECT_EQ(SignReportContent("2024.05.06 07:08:09\tr\t\t\t\t10.1.2.3\t\t28\t1\t\t\t\t\t\t"),
              "E9AFDF49074ABC049DD7A6EB0B05C4E0");
    // The line is in code page 936 ("频道"); the sign is taken over its UTF-8 form.
    EXPECT_EQ(SignReportContent("2024.05.06 07:08:09\t0123456789abcdef0000000000000000\t02:AA:BB:CC:DD:07\t\t\t"
                                "10.1.2.3\t\t28\t9\t\xC6\xB5\xB5\xC0|\t\t\t\t\t\t"),
              "54A8434C930D4C1485FEFA6EE4429A5A");
}

// One row of the splitter table: input text, delimiter and the exact pieces expected.
struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

TEST(SplitFields, Cases) {
    // Empty text and an empty delimiter both give no pieces, a lone delimiter gives a single empty
    // piece, and a delimiter of several characters is matched as a whole string.
    const std::vector<SplitCase> cases = {
        {"", "\t", {}},
        {"abc", "", {}},
        {"abc", "\t", {"abc"}},
        {"a\tb", "\t", {"a", "b"}},
        {"a\t", "\t", {"a"}},              // a delimiter at the end adds no empty piece
        {"a\t\tb", "\t", {"a", "", "b"}},  // two adjacent ones add one
        {"\ta", "\t", {"", "a"}},
        {"\t", "\t", {""}},
        {"28\t1\t\t\t", "\t", {"28", "1", "", ""}},
        {"a<>b<>", "<>", {"a", "b"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(SplitFields(c.text, c.delimiter), c.pieces) << c.text;
}

TEST(Md5, Rfc1321TestSuite) {
    // Known input and digest pairs, written in upper-case hex because that is the form Md5HexUpper
    // returns.
    const std::pair<std::string, std::string> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : suite) EXPECT_EQ(Md5HexUpper(text), digest) << text;
}

TEST(Md5, PiecesAndReuseGiveTheSameDigest) {
    // Feeding the text in pieces, an empty piece included, must give the same digest as feeding it
    // at once, and Init must make a finalised context usable again.
    MD5_CTX md5;
    md5.Update("message ", 8);
    md5.Update("", 0);
    md5.Update("digest", 6);
    uint8_t first[16];
    ASSERT_TRUE(md5.Final(first));
    md5.Init();
    md5.Update("message digest", 14);
    uint8_t second[16];
    ASSERT_TRUE(md5.Final(second));
    EXPECT_EQ(std::string(first, first + 16), std::string(second, second + 16));
    // 0xF9 is the first byte of the digest of this text, the same F9 that opens its hex digest in
    // the table above.
    EXPECT_EQ(first[0], 0xF9);
    uint8_t again[16];
    EXPECT_FALSE(md5.Final(again));  // finalised contexts give nothing until initialised
}

}  // namespace
