#pragma once
// What orvane-setup shows while the job runs. On a terminal one line is redrawn in place
// (a bar with percentage, bytes, speed and time left while downloading; the item count
// while unpacking); otherwise, or when asked for plain output, whole lines at coarse steps
// so that a log file stays short.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// 1536 -> "1.5 KiB"; below 1 KiB whole bytes ("512 B").
std::string FormatBytes(uint64_t bytes);
// Whole seconds as "m:ss", or "h:mm:ss" from an hour on; "--:--" when unknown (< 0).
std::string FormatDuration(double seconds);

class ProgressPrinter {
public:
    using Sink = std::function<void(std::string_view)>;
    using Clock = std::function<double()>;  // seconds since any fixed point

    // columns: the terminal's width (0: unknown, 80 is assumed). clock empty: steady time.
    ProgressPrinter(Sink sink, bool terminal, int columns, Clock clock = {});

    // A note of the job ("正在下载客户端程序，请稍后..."); closes an open bar first.
    void Note(const std::wstring& text);
    // Bytes received so far of total (0: unknown). A count that goes back starts a new
    // transfer (the fall-back from HTTPS to HTTP).
    void Download(uint64_t total, uint64_t current);
    // Before item (from 0) of count (0: unknown) with its percentage.
    void Extract(unsigned percent, unsigned item, unsigned count);
    // The job ended: a finished unpacking is shown complete, an open bar line is closed.
    void Finish(bool jobSucceeded);

private:
    enum class Phase { None, Download, Extract };

    void Emit(std::string_view text);
    void CloseLine();
    void EndDownloadPhase();
    void DrawDownload(bool force);
    void DrawExtract(unsigned percent, unsigned item, unsigned count);
    void Redraw(const std::string& line);
    std::string DownloadLine(int barWidth) const;
    std::string ExtractLine(unsigned percent, unsigned item, unsigned count, int barWidth) const;
    std::string Fit(const std::function<std::string(int)>& lineWithBar) const;
    double Now() const;
    double Speed() const;  // bytes per second of the current transfer; 0 while unknown
    double AverageSpeed() const;

    Sink sink_;
    bool terminal_;
    int columns_;
    int barWidth_;  // of every bar (0: none)
    Clock clock_;
    std::mutex lock_;

    Phase phase_ = Phase::None;
    bool lineOpen_ = false;  // a bar line is drawn and not yet ended
    double noteTime_ = -1;   // when the last note was shown, until a transfer takes it
    double lastDraw_ = -1;
    int lastStep_ = -1;      // last percentage (terminal) or tenth (plain) shown

    uint64_t total_ = 0;
    uint64_t current_ = 0;
    double transferStart_ = 0;
    uint64_t startBytes_ = 0;  // received before the clock started (the first piece)

    unsigned extractPercent_ = 0;
    unsigned extractItem_ = 0;
    unsigned extractCount_ = 0;
};
