/*
 * Tests ProgressPrinter, which turns download and unpack progress into text sent to a sink
 * callback. The fixture gives it a sink that appends to out_, a terminal flag, a column count and
 * a clock that returns the hand-moved now_, so speeds and estimates come out exact. In terminal
 * mode each redraw starts with '\r' and is padded to one less than the column count, and the bar
 * line stays open until the next step or Finish. In plain mode lines end with newlines and come at
 * each tenth of the total, or every 10 MiB when the total is unknown. ScreenLines replays '\r' and
 * '\n' to show what a terminal would finally display.
 */
#include "cli/ProgressPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestRoot.h"

namespace {

constexpr uint64_t kMiB = 1 << 20;

// The printer with a hand-moved clock and everything it writes collected.
class ProgressPrinterTest : public ::testing::Test {
protected:
    ProgressPrinter Make(bool terminal, int columns = 100) {
        return ProgressPrinter([this](std::string_view text) { out_ += text; }, terminal, columns,
                               [this] { return now_; });
    }
    // The lines as a terminal would finally show them: "\r" goes back to the start.
    std::vector<std::string> ScreenLines() const {
        std::vector<std::string> lines;
        std::string line;
        for (char c : out_) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c == '\r') {
                line.clear();
            } else {
                line += c;
            }
        }
        // A last line with no newline, such as a bar still open, is kept.
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    static std::string Trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    testing_support::ScopedSystemRoot root_;
    std::string out_;
    // Because the clock starts at 100, speeds only come out right when they are measured from the
    // printer's own readings.
    double now_ = 100;
};

TEST_F(ProgressPrinterTest, FormatsBytesAndDurations) {
    // Units step at 1024: 1023 stays in bytes and 1536 becomes 1.5 KiB, with one decimal from KiB
    // upward.
    const std::pair<uint64_t, const char*> bytes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KiB"}, {1536, "1.5 KiB"},
        {27 * kMiB + kMiB / 2, "27.5 MiB"}, {3ull << 30, "3.0 GiB"},
    };
    for (const auto& [value, text] : bytes) EXPECT_EQ(FormatBytes(value), text) << value;
    // Durations round to whole seconds, so 59.6 gives 1:00. An hours field appears from 3600 s,
    // and a negative value means unknown.
    const std::pair<double, const char*> durations[] = {
        {-1, "--:--"}, {0, "0:00"}, {59.4, "0:59"}, {59.6, "1:00"}, {605, "10:05"}, {3725, "1:02:05"},
    };
    for (const auto& [value, text] : durations) EXPECT_EQ(FormatDuration(value), text) << value;
}

TEST_F(ProgressPrinterTest, TerminalBarShowsPercentBytesSpeedAndTimeLeft) {
    ProgressPrinter p = Make(true);
    p.Note(L"正在下载客户端程序，请稍后...");
    p.Download(40 * kMiB, 0);
    now_ += 2;
    // 10 MiB in 2 s is 5 MiB/s, and the 30 MiB left take 6 s. 10 of 40 is 25%, and 25% of the
    // 30-character bar is 7.5, truncated to 7 marks.
    p.Download(40 * kMiB, 10 * kMiB);  // 5 MiB/s, 30 MiB to go
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 2u) << out_;
    EXPECT_EQ(lines[0], "正在下载客户端程序，请稍后...");
    EXPECT_EQ(Trimmed(lines[1]),
              "download  25% [#######-----------------------] 10.0 MiB / 40.0 MiB  5.0 MiB/s  0:06 left");
    EXPECT_EQ(out_.find('\n', out_.find("download")), std::string::npos) << "the bar line stays open";
}

TEST_F(ProgressPrinterTest, TerminalRedrawsAreThrottledButEveryPercentShows) {
    ProgressPrinter p = Make(true);
    p.Download(1000 * kMiB, 0);
    const size_t after = out_.size();
    // With neither the percent nor the clock changed, the printer skips the redraw.
    p.Download(1000 * kMiB, 1000);  // same percent, no time passed: nothing drawn
    EXPECT_EQ(out_.size(), after);
    // 10 MiB + 1 of 1000 MiB is just past 1%.
    p.Download(1000 * kMiB, 10 * kMiB + 1);  // a new percent
    EXPECT_GT(out_.size(), after);
    const size_t later = out_.size();
    // After 0.5 s a redraw comes for the speed alone, even though the percent has not changed.
    now_ += 0.5;
    p.Download(1000 * kMiB, 10 * kMiB + 2);  // same percent, time passed: speed is redrawn
    EXPECT_GT(out_.size(), later);
}

// Every redraw fills the line to the terminal's width, so nothing of what stood there
// before stays visible; a narrow terminal gets no bar and no line longer than it is.
TEST_F(ProgressPrinterTest, EveryRedrawClearsTheRestOfTheLine) {
    for (const int columns : {60, 100}) {
        SCOPED_TRACE(columns);
        out_.clear();
        ProgressPrinter p = Make(true, columns);
        p.Extract(50, 1, 2);
        p.Extract(99, 1, 0);  // a shorter line than the one before
        p.Download(40 * kMiB, 0);
        now_ += 2;
        p.Download(40 * kMiB, 10 * kMiB);
        size_t draws = 0;
        // Each '\r' opens a redraw that runs to the next '\r' or '\n'. Every one must be columns -
        // 1 characters, so the padding of the shorter 99% unpack line hides the longer 50% line
        // underneath.
        for (size_t at = out_.find('\r'); at != std::string::npos; at = out_.find('\r', at + 1)) {
            const size_t end = out_.find_first_of("\r\n", at + 1);
            const std::string drawn = out_.substr(at + 1, (end == std::string::npos ? out_.size() : end) - at - 1);
            EXPECT_EQ(drawn.size(), static_cast<size_t>(columns - 1)) << drawn;
            ++draws;
        }
        EXPECT_GE(draws, 3u);
        if (columns == 60) {
            EXPECT_EQ(out_.find('['), std::string::npos) << "no room for a bar";
        }
    }
}

// The download's and the unpacking's bars have one width, whatever else the lines hold.
TEST_F(ProgressPrinterTest, OneBarWidthForEveryStep) {
    ProgressPrinter p = Make(true, 80);
    p.Download(1000 * kMiB, 0);
    now_ += 3;
    p.Download(1000 * kMiB, 500 * kMiB);
    p.Extract(40, 3, 1000);
    p.Finish(true);
    // Every drawing, also those drawn over later.
    std::vector<std::pair<std::string, size_t>> bars;  // step, bar width
    size_t start = 0;
    // The loop runs one step past the end so that the last piece is taken too, and it splits at
    // both '\r' and '\n', so drawings later overwritten are also counted.
    for (size_t i = 0; i <= out_.size(); ++i) {
        if (i < out_.size() && out_[i] != '\r' && out_[i] != '\n') continue;
        const std::string drawn = out_.substr(start, i - start);
        start = i + 1;
        const size_t open = drawn.find('[');
        if (open != std::string::npos) bars.emplace_back(drawn.substr(0, 6), drawn.find(']') - open - 1);
    }
    ASSERT_GE(bars.size(), 3u) << out_;
    EXPECT_EQ(bars.front().first, "downlo");
    EXPECT_EQ(bars.back().first, "unpack");
    for (const auto& [step, width] : bars) EXPECT_EQ(width, 10u) << step << ": 80 columns leave room for 10";
}

// A transfer too short for a running estimate still shows what it came to at 100%.
TEST_F(ProgressPrinterTest, FinishedDownloadShowsItsAverageSpeed) {
    ProgressPrinter p = Make(true);
    p.Note(L"正在下载客户端程序，请稍后...");
    now_ += 0.05;
    // The average counts from the clock's reading of 100: 10.0 MiB over 0.1 s gives 100.0 MiB/s.
    p.Download(10 * kMiB, 2 * kMiB);  // the first piece came with the first call
    now_ += 0.05;
    p.Download(10 * kMiB, 10 * kMiB);
    const std::string bar = Trimmed(ScreenLines().back());
    EXPECT_NE(bar.find("download 100%"), std::string::npos) << bar;
    EXPECT_NE(bar.find("10.0 MiB / 10.0 MiB  100.0 MiB/s  0:00 left"), std::string::npos) << bar;
    EXPECT_EQ(bar.find("--/s"), std::string::npos) << bar;
}

TEST_F(ProgressPrinterTest, DownloadEndsWithASummaryWhenTheNextStepBegins) {
    ProgressPrinter p = Make(true);
    p.Download(8 * kMiB, 0);
    now_ += 4;
    // 8 MiB in 4 s gives the summary's 2.0 MiB/s. The summary line appears only when the Note
    // starts the next step.
    p.Download(8 * kMiB, 8 * kMiB);
    p.Note(L"正在解压客户端程序，请稍后...");
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 3u) << out_;
    EXPECT_NE(lines[0].find("100%"), std::string::npos);
    EXPECT_EQ(lines[1], "downloaded 8.0 MiB in 4.0 s (2.0 MiB/s)");
    EXPECT_EQ(lines[2], "正在解压客户端程序，请稍后...");
}

TEST_F(ProgressPrinterTest, PlainLinesComeAtEveryTenthAndNeverCarryReturns) {
    ProgressPrinter p = Make(false);
    // The 101 calls in 1 MiB steps produce lines at 0, 10, ..., 100%, which is eleven lines, and
    // Finish adds the summary for twelve.
    for (uint64_t got = 0; got <= 100; ++got) p.Download(100 * kMiB, got * kMiB);
    p.Finish(true);
    EXPECT_EQ(out_.find('\r'), std::string::npos);
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 12u) << out_;
    EXPECT_EQ(lines[0], "download   0%  0 B of 100.0 MiB");
    EXPECT_EQ(lines[5], "download  50%  50.0 MiB of 100.0 MiB");
    EXPECT_EQ(lines[10], "download 100%  100.0 MiB of 100.0 MiB");
    EXPECT_EQ(lines[11].rfind("downloaded 100.0 MiB", 0), 0u);
}

TEST_F(ProgressPrinterTest, UnknownTotalShowsBytesAndSpeedOnly) {
    ProgressPrinter terminal = Make(true);
    // A total of 0 means unknown, so no percent or bar is shown, only bytes and speed. The plain
    // form prints every 10 MiB.
    terminal.Download(0, 0);
    now_ += 1;
    terminal.Download(0, 3 * kMiB);
    EXPECT_EQ(Trimmed(ScreenLines().back()), "download  3.0 MiB  3.0 MiB/s");

    out_.clear();
    ProgressPrinter plain = Make(false);
    for (uint64_t mib = 0; mib <= 25; ++mib) plain.Download(0, mib * kMiB);
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"download 0 B", "download 10.0 MiB", "download 20.0 MiB"}));
}

TEST_F(ProgressPrinterTest, TransferThatStartsAgainResetsTheSpeed) {
    ProgressPrinter p = Make(false);
    p.Download(10 * kMiB, 0);
    now_ += 10;
    p.Download(10 * kMiB, 5 * kMiB);
    // A fall back to 0 counts as a restart. The printer notes 'download starts again' and measures
    // speed from that moment, so the summary reports 1.0 s rather than including the earlier 10 s.
    p.Download(10 * kMiB, 0);  // the fall-back transfer
    now_ += 1;
    p.Download(10 * kMiB, 10 * kMiB);
    p.Finish(true);
    const std::vector<std::string> lines = ScreenLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "download starts again"), lines.end()) << out_;
    EXPECT_EQ(lines.back(), "downloaded 10.0 MiB in 1.0 s (10.0 MiB/s)");
}

TEST_F(ProgressPrinterTest, UnpackingShowsTheItemCount) {
    ProgressPrinter terminal = Make(true);
    terminal.Extract(0, 0, 4);
    terminal.Extract(25, 1, 4);
    // The label shows the item in progress: index 1 of 4 displays as item 2.
    EXPECT_EQ(Trimmed(ScreenLines().back()), "unpack    25% [#######-----------------------] item 2 of 4");
    terminal.Finish(true);
    // Finish(true) fills the bar to 100%, switches to an item total and ends the line with a
    // newline.
    EXPECT_EQ(Trimmed(ScreenLines().back()), "unpack   100% [##############################] 4 of 4 items");
    EXPECT_EQ(out_.back(), '\n');

    out_.clear();
    ProgressPrinter plain = Make(false);
    // i * 100 / 3 gives 0, 33 and 66.
    for (unsigned i = 0; i < 3; ++i) plain.Extract(i * 100 / 3, i, 3);
    plain.Finish(true);
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"unpack     0% item 1 of 3", "unpack    33% item 2 of 3",
                                                        "unpack    66% item 3 of 3", "unpack   100% 3 of 3 items"}));
}

TEST_F(ProgressPrinterTest, ManyItemsArePlainLinesPerTenthAndAFailureIsNotShownComplete) {
    ProgressPrinter p = Make(false);
    // Each item adds 0.2%, and a line comes at each new tenth. Index 450 is the first to reach 90
    // (450 * 100 / 500), so that line shows item 451. Finish(false) adds no 100% line.
    for (unsigned i = 0; i < 500; ++i) p.Extract(i * 100 / 500, i, 500);
    p.Finish(false);
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 10u) << out_;
    EXPECT_EQ(lines[0], "unpack     0% item 1 of 500");
    EXPECT_EQ(lines[9], "unpack    90% item 451 of 500");
}

}  // namespace
