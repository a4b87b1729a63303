/*
 * Runs one download attempt at the session level: it opens or resumes the package file, runs up to
 * kRounds rounds of range fetching, then checks and trims the result. Ranges live in parts_ and
 * are fetched by FetchPart, on the caller's thread and on worker threads. lock_ guards the shared
 * state, and stop_ tells the fetching to end. A Restart outcome starts a new round from zero. A
 * resume record is saved at the start, about every second while waiting, and at the end whenever a
 * size and address were announced.
 */
#include "comm/download/DownloadSession.h"

#include <algorithm>

#include "comm/download/FileErrorBox.h"
#include "comm/download/ResumeRecord.h"
#include "support/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

// A round is one pass from the record's state (or zero) until every range ended; a changed
// file or a garbled range starts another one from zero.
constexpr int kRounds = 3;
constexpr std::chrono::milliseconds kRecordEvery{1000};
constexpr std::chrono::milliseconds kRelayTick{50};

#define SESSION_LOG(level, ...) WriteLog(level, L"DownloadSession", __LINE__, L"httplib_down_muti", __VA_ARGS__)

unsigned long long Ull(uint64_t v) { return static_cast<unsigned long long>(v); }

}  // namespace

// max() keeps the figure from going backwards, and a repeated figure is skipped except on the very
// first call, which always reaches fn_.
void ProgressRelay::Show(uint64_t total, uint64_t current) {
    current = std::max(shown_, current);
    if (current == shown_ && total == total_ && called_) return;
    shown_ = current;
    total_ = total;
    called_ = true;
    if (fn_) fn_(total, current);
}

// Resuming, space reservation and the record all need both a positive announced size and an
// address.
DownloadSession::DownloadSession(const DownloadTarget& target, const DownloadSettings& settings,
                                 ProgressRelay& progress)
    : target_(target),
      settings_(settings),
      progress_(progress),
      recordPath_(ResumeRecordPath(target.file)),
      announced_(target.announced.size > 0 && !target.announced.url.empty()) {}

// stop_ is set before joining so that running workers end instead of being waited out.
DownloadSession::~DownloadSession() {
    stop_ = true;
    WaitForWorkers();
}

// When Restart persists through the last round, it falls to the default case and gives -2.
// FileFailed restores the failed write's system error before showing the box.
int DownloadSession::Run() {
    if (!Open()) return -1;
    for (int round = 0; round < kRounds; ++round) {
        RunParts();
        WaitForWorkers();
        if (failure_ != Outcome::Restart) break;
        if (round + 1 == kRounds) break;
        SESSION_LOG(LogLevel::Info, L"package starts again from zero over %hs", target_.https ? "https" : "http");
        if (!StartFresh()) return -1;
    }
    switch (failure_) {
        case Outcome::FileFailed:
            platform::SetLastError(fileError_);
            ShowDownloadFileError("write file failed");
            return -1;
        case Outcome::Done: return Finish();
        default:
            SaveRecord();
            TellFailure();
            return -2;
    }
}

// Each note replaces the previous one, so the last failure noted is the one told.
void DownloadSession::NoteFailure(TransferFailureKind kind, std::string what) {
    std::lock_guard<std::mutex> guard(lock_);
    lastFailure_ = Failure{true, false, httplib::Error::Success, kind, std::move(what)};
}

void DownloadSession::NoteFailure(httplib::Error error) {
    std::lock_guard<std::mutex> guard(lock_);
    lastFailure_ = Failure{true, true, error, TransferFailureKind::Other, {}};
}

// An empty path is shown as "/".
void DownloadSession::TellFailure() {
    const char* scheme = target_.https ? "https" : "http";
    const int port = target_.https ? 443 : 80;
    const std::string path = target_.path.empty() ? std::string("/") : target_.path;
    std::lock_guard<std::mutex> guard(lock_);
    if (!lastFailure_.set) return;
    if (lastFailure_.library) {
        NoteTransferFailure(lastFailure_.error, scheme, target_.host, port, path);
    } else {
        NoteTransferFailure(lastFailure_.kind, scheme, target_.host, port, path, lastFailure_.what);
    }
}

// For example, after Broken, a later Refused leaves failure_ at Broken, while a later FileFailed
// replaces whatever was there. stop_ is set either way.
void DownloadSession::Fail(Outcome outcome) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The first failure is the one that counts; a file failure wins over the others.
        if (failure_ == Outcome::Done || outcome == Outcome::FileFailed) failure_ = outcome;
    }
    stop_ = true;
}

// Without an announcement, or when resuming fails, CreateAlways truncates any existing file.
bool DownloadSession::Open() {
    if (announced_ && Resume()) return true;
    file_ = platform::File::Open(target_.file, platform::FileAccess::ReadWrite, platform::FileShare::Read,
                                 platform::FileCreate::CreateAlways);
    if (!file_.IsOpen()) {
        ShowDownloadFileError("open file write failed");
        return false;
    }
    return StartFresh();
}

// Continues the partial package when its record names the announced package.
bool DownloadSession::Resume() {
    ResumeRecord record;
    const PackageAnnouncement& a = target_.announced;
    if (!LoadResumeRecord(recordPath_, &record) || record.url != a.url ||
        record.size != static_cast<uint64_t>(a.size) || record.crc != a.crc || record.extents.empty()) {
        return false;
    }
    file_ = platform::File::Open(target_.file, platform::FileAccess::ReadWrite, platform::FileShare::Read,
                                 platform::FileCreate::OpenExisting);
    uint64_t size = 0;
    if (!file_.IsOpen() || !file_.Size(&size) || size < record.length) {
        file_ = platform::File();
        return false;
    }
    length_ = record.length;
    etag_ = record.etag;
    uint64_t covered = 0;
    for (const ResumeExtent& e : record.extents) {
        // A gap part starts with done equal to begin, so it is fetched whole.
        if (e.begin > covered) parts_.emplace_back(covered, e.begin, covered);  // a gap nobody wrote
        parts_.emplace_back(e.begin, e.end, e.done);
        covered = e.end;
    }
    // The stretch after the last extent becomes one more part that ends at the served length.
    if (covered < length_) parts_.emplace_back(covered, length_, covered);
    SESSION_LOG(LogLevel::Info, L"package continues from %llu of %llu bytes", Ull(record.BytesDone()), Ull(length_));
    progress_.Show(length_, BytesDone());
    return true;
}

// An empty package file, its space reserved, and a record that says nothing is on disk.
bool DownloadSession::StartFresh() {
    stop_ = false;
    failure_ = Outcome::Done;
    parts_.clear();
    length_ = 0;
    etag_.clear();
    if (!file_.Resize(0)) {
        ShowDownloadFileError("write file failed");
        return false;
    }
    if (announced_) {
        const auto size = static_cast<uint64_t>(target_.announced.size);
        if (!file_.Reserve(size)) {
            SESSION_LOG(LogLevel::Error, L"cannot reserve %llu bytes for the package: system error %u", Ull(size),
                        platform::LastError());
            ShowDownloadFileError("write file failed");
            return false;
        }
        SaveRecord();
    }
    return true;
}

// Must be called with lock_ held. It returns the first part that is neither taken nor finished.
DownloadSession::Part* DownloadSession::TakeFreePart() {
    for (Part& part : parts_) {
        if (part.taken || part.done.load() == part.end.load()) continue;
        part.taken = true;
        return &part;
    }
    return nullptr;
}

// With four connections, the caller keeps one part and starts workers for at most three more. The
// caller then takes further parts itself until none are left or stop_ is set. After that it polls
// every 50 ms for the workers to end, showing their progress and saving the record.
void DownloadSession::RunParts() {
    Part* own = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // With no parts yet, one open-ended part stands for the whole answer.
        if (parts_.empty()) parts_.emplace_back(0, kOpenEnd, 0);
        own = TakeFreePart();
        while (runningWorkers_ + 1 < settings_.connections) {
            Part* part = TakeFreePart();
            if (part == nullptr) break;
            StartWorker(*part);
        }
    }
    while (own != nullptr && !stop_) {
        FetchPart(*own, true);
        std::lock_guard<std::mutex> guard(lock_);
        own = stop_ ? nullptr : TakeFreePart();
    }
    // The ranges of other connections: their progress is shown from here.
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (runningWorkers_ == 0) break;
        }
        std::this_thread::sleep_for(kRelayTick);
        Tick(false);
    }
}

// The threads are joined outside lock_, so workers that are finishing can still take the lock.
void DownloadSession::WaitForWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(lock_);
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
}

// The parts must run back to back from zero, and each must be received and flushed to its end. An
// open end means the length was never learned.
bool DownloadSession::Whole() {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t covered = 0;
    for (const Part& part : parts_) {
        if (part.begin != covered || part.done.load() != part.end.load() || part.flushed.load() != part.end.load()) {
            return false;
        }
        covered = part.end.load();
    }
    return covered != kOpenEnd && (length_ == 0 || covered == length_);
}

int DownloadSession::Finish() {
    if (!Whole()) {
        SESSION_LOG(LogLevel::Error, L"package incomplete after the transfer");
        SaveRecord();
        return -2;
    }
    const uint64_t length = BytesDone();
    uint64_t size = 0;
    // The space was reserved for the announced size; a shorter file is cut to what came.
    if (!file_.Size(&size) || (size != length && !file_.Resize(length)) || !file_.Close()) {
        ShowDownloadFileError("write file failed");
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        length_ = length;
    }
    SaveRecord();
    progress_.Show(length, length);
    return 0;
}

// Progress, and now and then the record, from the caller's thread.
void DownloadSession::Tick(bool force) {
    progress_.Show(Total(), BytesDone());
    const Clock::time_point now = Clock::now();
    if (force || now - lastSave_ >= kRecordEvery) {
        lastSave_ = now;
        SaveRecord();
    }
}

// Extents are recorded only once the served length is known, and open-ended parts are skipped.
// Each extent claims only flushed bytes, capped at its end, so the record never claims bytes that
// are not on disk.
void DownloadSession::SaveRecord() {
    if (!announced_) return;
    ResumeRecord record;
    record.url = target_.announced.url;
    record.size = static_cast<uint64_t>(target_.announced.size);
    record.crc = target_.announced.crc;
    {
        std::lock_guard<std::mutex> guard(lock_);
        record.length = length_;
        record.etag = etag_;
        if (length_ != 0) {
            for (const Part& part : parts_) {
                const uint64_t end = part.end.load();
                if (end == kOpenEnd) continue;
                record.extents.push_back({part.begin, end, std::min(part.flushed.load(), end)});
            }
        }
    }
    // The etag goes on one line of its own: a server's line break would break the record.
    if (record.etag.find_first_of("\r\n") != std::string::npos) record.etag.clear();
    SaveResumeRecord(recordPath_, record);
}

uint64_t DownloadSession::Total() {
    std::lock_guard<std::mutex> guard(lock_);
    // Until the served length is known, the announced size stands in, or zero when nothing was
    // announced.
    return length_ != 0 ? length_ : (announced_ ? static_cast<uint64_t>(target_.announced.size) : 0);
}

uint64_t DownloadSession::BytesDone() {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t done = 0;
    // Gap and resumed parts begin with done equal to begin, so each part adds only the bytes it
    // received.
    for (const Part& part : parts_) done += part.done.load() - part.begin;
    return done;
}
