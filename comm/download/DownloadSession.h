#pragma once
// One attempt at the package over one scheme. It continues a partial package that its
// record describes, fetches over one connection or (a large package from a server that
// honours Range) up to four ranges at once, continues a broken transfer with a Range
// request a bounded number of times, restarts from zero when the server's file changed or
// it ignored a range, and never writes beyond the announced size.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/HttpLibDownLoad.h"
#include "comm/TransferFailures.h"
#include "platform/Files.h"

namespace httplib {
class ClientImpl;
struct Response;
}  // namespace httplib

struct DownloadSettings {
    unsigned retries = 5;                           // tries in a row that bring less than 1 MiB
    std::chrono::milliseconds firstPause{100};      // before the first retry, doubled after each
    uint64_t lowSpeedBytes = 60 * 1024;             // fewer within the window: a broken transfer
    std::chrono::milliseconds lowSpeedWindow{60000};
    uint64_t parallelFrom = 16ull << 20;            // smaller packages use one connection
    unsigned connections = 4;
    // A moment into the first answer, more connections are opened when the first alone
    // would still take longer than this.
    std::chrono::milliseconds splitAfter{100};
    std::chrono::milliseconds splitWhenLonger{2000};
};

struct DownloadTarget {
    std::string host;
    std::string path;
    bool https = true;
    std::string caPath;  // HTTPS: narrow path of the CA bundle
    std::wstring file;
    PackageAnnouncement announced;
};

// The progress shown across the attempts of one download: never goes backwards, and an
// unchanged figure is not shown again.
class ProgressRelay {
public:
    explicit ProgressRelay(DownloadProgressFn fn) : fn_(std::move(fn)) {}
    void Show(uint64_t total, uint64_t current);

private:
    DownloadProgressFn fn_;
    uint64_t shown_ = 0;
    uint64_t total_ = 0;
    bool called_ = false;
};

class DownloadSession {
public:
    DownloadSession(const DownloadTarget& target, const DownloadSettings& settings, ProgressRelay& progress);
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // 0: the package is whole on disk; -1: the file failed (a box said why); -2: no package.
    int Run();

private:
    static constexpr uint64_t kOpenEnd = UINT64_MAX;

    struct Part {
        Part(uint64_t b, uint64_t e, uint64_t d) : begin(b), end(e), done(d), flushed(d) {}
        const uint64_t begin;
        std::atomic<uint64_t> end;      // exclusive; kOpenEnd: up to the end of the answer
        std::atomic<uint64_t> done;     // [begin, done) received and handed to the file
        std::atomic<uint64_t> flushed;  // [begin, flushed) written to the file
        bool taken = false;             // a connection works on it (under lock_)
    };
    enum class Outcome { Done, Broken, Restart, Refused, FileFailed, Cancelled };

    // Session (DownloadSession.cpp)
    bool Open();
    bool Resume();
    bool StartFresh();
    void RunParts();
    void WaitForWorkers();
    bool Whole();
    int Finish();
    void Tick(bool force);
    void SaveRecord();
    uint64_t Total();
    uint64_t BytesDone();
    void Fail(Outcome outcome);

    // One range (PartFetch.cpp)
    void FetchPart(Part& part, bool callerThread);
    Outcome FetchOnce(Part& part, bool callerThread, uint64_t* gained);
    bool CheckAnswer(const httplib::Response& answer, Part& part, uint64_t from, bool rangeAsked,
                     Outcome* outcome, uint64_t* answerEnd);
    void Split(Part& first, uint64_t at, uint64_t length);  // under lock_
    void MaybeSplit(Part& first, uint64_t from, uint64_t pos, std::chrono::steady_clock::time_point answerStart);
    void StartWorker(Part& part);  // under lock_
    Part* TakeFreePart();          // under lock_: an unfinished range nobody works on
    std::unique_ptr<httplib::ClientImpl> MakeClient() const;

    const DownloadTarget& target_;
    const DownloadSettings& settings_;
    ProgressRelay& progress_;
    const std::wstring recordPath_;
    const bool announced_;  // size and address known: cap, space reserved, record kept

    platform::File file_;
    std::mutex lock_;  // parts_ (their number), workers_, length_, etag_, rangesUsable_, failure_
    std::deque<Part> parts_;
    std::vector<std::thread> workers_;
    unsigned runningWorkers_ = 0;
    uint64_t length_ = 0;  // the served file's length (0: not known yet)
    std::string etag_;
    bool rangesUsable_ = true;  // false once the server ignored or garbled a range
    Outcome failure_ = Outcome::Done;
    uint32_t fileError_ = 0;  // the system error of the first failed write of a connection
    std::atomic<bool> stop_{false};
    std::atomic<bool> sawBytes_{false};
    std::atomic<bool> splitPending_{false};  // the first answer may still be shared out
    std::chrono::steady_clock::time_point lastSave_{};
    // Why the last try failed, told to the front end once the attempt gives up.
    struct Failure {
        bool set = false;
        bool library = false;  // error holds the cause; else kind and what
        httplib::Error error = httplib::Error::Success;
        TransferFailureKind kind = TransferFailureKind::Other;
        std::string what;
    } lastFailure_;
    void NoteFailure(TransferFailureKind kind, std::string what);
    void NoteFailure(httplib::Error error);
    void TellFailure();
};
