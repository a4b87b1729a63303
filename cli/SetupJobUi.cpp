#include "cli/SetupJobUi.h"

#include <algorithm>

void SetupJobUi::SetNote(const std::wstring& text) { printer_.Note(text); }

void SetupJobUi::DownloadProgress(uint64_t total, uint64_t current) {
    // The progress window's rule, so the failure reports carry the same number: total 0
    // counts as 1, the result held within 0 to 100.
    const uint64_t whole = total == 0 ? 1 : total;
    percent_.store(static_cast<int>(std::min<uint64_t>(current, whole) * 100 / whole));
    printer_.Download(total, current);
}

// The percentage comes first, the item count right after it for the same item.
void SetupJobUi::ExtractProgress(unsigned percent) {
    percent_.store(static_cast<int>(percent));
    extractPercent_ = percent;
}

void SetupJobUi::ExtractItem(unsigned item, unsigned count) { printer_.Extract(extractPercent_, item, count); }
