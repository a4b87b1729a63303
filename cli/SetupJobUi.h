#pragma once
// The installation job's front end for orvane-setup: what the progress window shows, as
// terminal output.
#include <atomic>

#include "cli/ProgressPrinter.h"
#include "install/InstallJob.h"

class SetupJobUi : public JobUi {
public:
    explicit SetupJobUi(ProgressPrinter& printer) : printer_(printer) {}

    void SetNote(const std::wstring& text) override;
    void DownloadProgress(uint64_t total, uint64_t current) override;
    void ExtractProgress(unsigned percent) override;
    void ExtractItem(unsigned item, unsigned count) override;
    int Percent() const override { return percent_.load(); }

private:
    ProgressPrinter& printer_;
    std::atomic<int> percent_{0};
    unsigned extractPercent_ = 0;  // the job's thread only
};
