/*
 * Turns download and unpack progress reports into console text through a sink. On a terminal, each
 * phase redraws one line in place after a carriage return, at most every 0.1 s unless the
 * percentage or item changes. Otherwise it prints whole lines, and only when a coarse step
 * changes. Download, Extract, Note and Finish each take the mutex and move between the phases
 * none, download and extract; leaving the download phase closes the open line and prints a
 * summary.
 */
#include "cli/ProgressPrinter.h"

#include <algorithm>
#include <chrono>

#include "support/TextUtil.h"

namespace {

constexpr double kRedrawSeconds = 0.1;
constexpr int kDefaultColumns = 80;
constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 10;
// The download line without its bar at its widest: "download 100% [] 1023.9 MiB /
// 1023.9 MiB  1023.9 KiB/s  99:59:59 left".
constexpr int kDownloadLineWithoutBar = 69;
constexpr unsigned kItemsListedOneByOne = 20;
// 10 MiB: without a total, plain output prints a line each time another 10 MiB has arrived.
constexpr uint64_t kPlainStepUnknownTotal = 10ull << 20;

std::string Bar(unsigned percent, int width) {
    if (width <= 0) return {};
    // The filled part rounds down: 45% of a 30-wide bar is 13 '#' and 17 '-'.
    const int filled = static_cast<int>(std::min(percent, 100u) * static_cast<unsigned>(width) / 100);
    // Appended piece by piece: "[" + std::string(...) trips GCC 12's -Wrestrict at -O3.
    std::string bar(1, '[');
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '-');
    bar += "] ";
    return bar;
}

unsigned PercentOf(uint64_t current, uint64_t total) {
    if (total == 0) return 0;
    // Current is capped at the total, so an overshoot shows 100, and the result rounds down: 999
    // of 1000 is 99.
    return static_cast<unsigned>(std::min<uint64_t>(current, total) * 100 / total);
}

}  // namespace

std::string FormatBytes(uint64_t bytes) {
    // Divides by 1024 until below 1024 or at TiB: 1536 bytes is "1.5 KiB", and 3 GiB is "3.0 GiB".
    if (bytes < 1024) return FormatA("%llu B", static_cast<unsigned long long>(bytes));
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return FormatA("%.1f %s", value, units[unit]);
}

std::string FormatDuration(double seconds) {
    if (seconds < 0) return "--:--";
    // Rounds to whole seconds, with hours only from 3600 on: 3725.4 s is "1:02:05" and 65 s is
    // "1:05"; the -1 DownloadLine passes for an unknown time shows "--:--".
    const auto whole = static_cast<unsigned long long>(seconds + 0.5);
    if (whole >= 3600) return FormatA("%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    return FormatA("%llu:%02llu", whole / 60, whole % 60);
}

// One width for every bar of the run, so that the download's and the unpacking's bars line
// up: as wide as the widest download line leaves room for, no bar when that is too little.
int BarWidthFor(int columns) {
    // One column stays free, as in Redraw and Fit: 80 columns leave 80-1-69 = 10, just the
    // narrowest bar; 120 give 50, capped at 30; 79 give 9, which means no bar.
    const int room = columns - 1 - kDownloadLineWithoutBar;
    if (room < kNarrowestBar) return 0;
    return std::min(room, kWidestBar);
}

// A width of zero or below falls back to 80 columns, and the bar width is fixed once from that.
ProgressPrinter::ProgressPrinter(Sink sink, bool terminal, int columns, Clock clock)
    : sink_(std::move(sink)),
      terminal_(terminal),
      columns_(columns > 0 ? columns : kDefaultColumns),
      barWidth_(BarWidthFor(columns_)),
      clock_(std::move(clock)) {}

double ProgressPrinter::Now() const {
    // A clock handed in replaces the steady clock; only differences of its values are used.
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProgressPrinter::Speed() const {
    const double elapsed = Now() - transferStart_;
    // Gives no estimate in a transfer's first 0.2 s, when a few bytes would give a wild rate;
    // bytes counted before the transfer's start are left out.
    if (elapsed < 0.2 || current_ <= startBytes_) return 0;
    return static_cast<double>(current_ - startBytes_) / elapsed;
}

// Over the whole transfer, however short it was; 0 when no time could be measured.
double ProgressPrinter::AverageSpeed() const {
    const double elapsed = Now() - transferStart_;
    if (elapsed <= 0 || current_ <= startBytes_) return 0;
    return static_cast<double>(current_ - startBytes_) / elapsed;
}

void ProgressPrinter::Emit(std::string_view text) {
    if (sink_) sink_(text);
}

void ProgressPrinter::CloseLine() {
    if (!lineOpen_) return;
    Emit("\n");
    lineOpen_ = false;
}

// The line, then blanks to the end of the terminal's line: whatever stood there before
// (a longer line, text of another writer) is gone.
void ProgressPrinter::Redraw(const std::string& line) {
    const auto room = static_cast<size_t>(std::max(columns_ - 1, 1));
    std::string text(1, '\r');
    text += line;
    // Padding stops at columns-1, so the cursor never reaches the last column; Fit has already cut
    // longer lines to that width.
    if (line.size() < room) text.append(room - line.size(), ' ');
    Emit(text);
    lineOpen_ = true;
    lastDraw_ = Now();
}

std::string ProgressPrinter::Fit(const std::function<std::string(int)>& lineWithBar) const {
    const auto room = static_cast<size_t>(std::max(columns_ - 1, 1));
    // The line is built once with the run's bar width and then cut hard; the bar is not narrowed
    // to make room.
    std::string line = lineWithBar(barWidth_);
    if (line.size() > room) line.resize(room);
    return line;
}

std::string ProgressPrinter::DownloadLine(int barWidth) const {
    // A finished transfer shows what it came to on average, also when it was too short
    // for a running estimate.
    const bool complete = total_ != 0 && current_ >= total_;
    const double speed = complete ? AverageSpeed() : Speed();
    const std::string rate = speed > 0 ? FormatBytes(static_cast<uint64_t>(speed)) + "/s" : "--/s";
    // Without a total there is no percentage, bar or remaining time, only the bytes and the rate.
    if (total_ == 0) return "download  " + FormatBytes(current_) + "  " + rate;
    const unsigned percent = PercentOf(current_, total_);
    // -1 when there is no rate yet, which FormatDuration shows as "--:--".
    const double left = speed > 0 ? static_cast<double>(total_ - std::min(current_, total_)) / speed : -1;
    return FormatA("download %3u%% ", percent) + Bar(percent, barWidth) + FormatBytes(current_) + " / " +
           FormatBytes(total_) + "  " + rate + "  " + FormatDuration(left) + " left";
}

std::string ProgressPrinter::ExtractLine(unsigned percent, unsigned item, unsigned count, int barWidth) const {
    std::string line = FormatA("unpack   %3u%% ", std::min(percent, 100u)) + Bar(percent, barWidth);
    // item counts from 0, so item 4 of 10 shows "item 5 of 10"; an item at or past the count shows
    // "10 of 10 items".
    if (count != 0) line += item >= count ? FormatA("%u of %u items", count, count)
                                          : FormatA("item %u of %u", item + 1, count);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

void ProgressPrinter::DrawDownload(bool force) {
    if (terminal_) {
        // -1 for an unknown total keeps the value comparable with lastStep_.
        const int percent = total_ == 0 ? -1 : static_cast<int>(PercentOf(current_, total_));
        // Redraws when forced, when the percentage changed, or once 0.1 s have passed.
        if (!force && percent == lastStep_ && Now() - lastDraw_ < kRedrawSeconds) return;
        lastStep_ = percent;
        Redraw(Fit([this](int width) { return DownloadLine(width); }));
        return;
    }
    // Plain output advances in tenths: lines at 0%, 10%, 20%, and so on, or one per 10 MiB without
    // a total. Because lastStep_ is -1 after a (re)start, the first report always prints.
    const int step = total_ == 0 ? static_cast<int>(current_ / kPlainStepUnknownTotal)
                                 : static_cast<int>(PercentOf(current_, total_) / 10);
    if (step == lastStep_) return;
    lastStep_ = step;
    if (total_ == 0) {
        Emit("download " + FormatBytes(current_) + "\n");
    } else {
        Emit(FormatA("download %3u%%  ", PercentOf(current_, total_)) + FormatBytes(current_) + " of " +
             FormatBytes(total_) + "\n");
    }
}

void ProgressPrinter::EndDownloadPhase() {
    if (phase_ != Phase::Download) return;
    if (terminal_) {
        // Forced, so the terminal line shows the last numbers before it is closed.
        DrawDownload(true);
        CloseLine();
    }
    const double elapsed = Now() - transferStart_;
    std::string summary = "downloaded " + FormatBytes(current_);
    // Under 0.05 s both the time and the rate are left out of the summary.
    if (elapsed >= 0.05) summary += FormatA(" in %.1f s", elapsed);
    if (elapsed >= 0.05 && current_ > startBytes_) {
        summary += " (" + FormatBytes(static_cast<uint64_t>(static_cast<double>(current_ - startBytes_) / elapsed)) + "/s)";
    }
    Emit(summary + "\n");
    phase_ = Phase::None;
}

void ProgressPrinter::DrawExtract(unsigned percent, unsigned item, unsigned count) {
    if (terminal_) {
        // A changed item redraws at once, even though lastStep_ holds only the percentage.
        const bool changed = static_cast<int>(percent) != lastStep_ || item != extractItem_;
        if (!changed && Now() - lastDraw_ < kRedrawSeconds) return;
        lastStep_ = static_cast<int>(percent);
        Redraw(Fit([&](int width) { return ExtractLine(percent, item, count, width); }));
        return;
    }
    // With up to 20 items, each item gets a plain line of its own; more items, or an unknown
    // count, print in tenths of the percentage.
    const bool oneByOne = count != 0 && count <= kItemsListedOneByOne;
    const int step = oneByOne ? static_cast<int>(item) : static_cast<int>(percent / 10);
    if (step == lastStep_) return;
    lastStep_ = step;
    Emit(ExtractLine(percent, item, count, 0) + "\n");
}

void ProgressPrinter::Note(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock_);
    EndDownloadPhase();
    CloseLine();
    phase_ = Phase::None;
    Emit(WideToUtf8(text) + "\n");
    // Marks where the next transfer's timing starts, if a download follows directly.
    noteTime_ = Now();
}

void ProgressPrinter::Download(uint64_t total, uint64_t current) {
    std::lock_guard<std::mutex> guard(lock_);
    // A new phase, or a byte count that went backwards, starts a transfer afresh; the plain
    // "starts again" line appears only for a restart inside the download phase.
    if (phase_ != Phase::Download || current < current_) {
        if (phase_ == Phase::Download && !terminal_) Emit("download starts again\n");
        // Right after the job's note the transfer counts from the note: its first piece
        // came in that time. A transfer that starts again counts from now.
        const bool afterNote = phase_ == Phase::None && noteTime_ >= 0;
        CloseLine();
        phase_ = Phase::Download;
        transferStart_ = afterNote ? noteTime_ : Now();
        // After a note at t=10 and a first report of 2 MiB at t=11, the rate counts all 2 MiB over
        // 1 s.
        startBytes_ = afterNote ? 0 : current;
        noteTime_ = -1;
        lastStep_ = -1;
    }
    total_ = total;
    current_ = current;
    DrawDownload(false);
}

void ProgressPrinter::Extract(unsigned percent, unsigned item, unsigned count) {
    std::lock_guard<std::mutex> guard(lock_);
    if (phase_ != Phase::Extract) {
        EndDownloadPhase();
        CloseLine();
        phase_ = Phase::Extract;
        lastStep_ = -1;
    }
    DrawExtract(percent, item, count);
    // Stored after drawing, so DrawExtract compares the new item with the previous one.
    extractPercent_ = percent;
    extractItem_ = item;
    extractCount_ = count;
}

void ProgressPrinter::Finish(bool jobSucceeded) {
    std::lock_guard<std::mutex> guard(lock_);
    EndDownloadPhase();
    // Only a successful job gets the closing 100% line, counted as all items done; a failed one
    // keeps its last line as it was.
    if (phase_ == Phase::Extract && jobSucceeded) {
        const unsigned count = extractCount_;
        if (terminal_) {
            Redraw(Fit([&](int width) { return ExtractLine(100, count, count, width); }));
        } else {
            Emit(ExtractLine(100, count, count, 0) + "\n");
        }
    }
    CloseLine();
    phase_ = Phase::None;
}
