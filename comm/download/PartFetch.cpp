// One range of the package over one connection at a time, with its retries.
#include "platform/detail/HttpLib.h"

#include <algorithm>

#include "comm/ClientWatchdog.h"
#include "comm/PackageFileWriter.h"
#include "comm/download/ContentRange.h"
#include "comm/download/DownloadSession.h"
#include "platform/Paths.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHttpsPort = 443;
constexpr int kHttpPort = 80;
// A connection that cannot be made within 30 s, or that goes 300 s without reading or writing,
// ends the attempt with the outcome left at Broken.
constexpr time_t kConnectSeconds = 30;
constexpr time_t kReadSeconds = 300;
// A try that brought this much counts as progress: the retries start counting anew.
constexpr uint64_t kProgressingTry = 1 << 20;
constexpr std::chrono::milliseconds kLongestPause{2000};

#define FETCH_LOG(level, ...) WriteLog(level, L"PartFetch", __LINE__, L"httplib_down_muti", __VA_ARGS__)

unsigned long long Ull(uint64_t v) { return static_cast<unsigned long long>(v); }

}  // namespace

// A fresh client is built for every attempt, so no connection is carried from a broken try into
// the next one.
std::unique_ptr<httplib::ClientImpl> DownloadSession::MakeClient() const {
    std::unique_ptr<httplib::ClientImpl> client;
    if (target_.https) {
        auto tls = std::make_unique<httplib::SSLClient>(target_.host, kHttpsPort);
        tls->set_ca_cert_path(platform::SystemPathUtf8(ChsToWide(target_.caPath)));
        // Also when no bundle was found: such an attempt then ends without an answer.
        tls->enable_server_certificate_verification(true);
        client = std::move(tls);
    } else {
        client = std::make_unique<httplib::ClientImpl>(target_.host, kHttpPort);
    }
    client->set_connection_timeout(kConnectSeconds);
    client->set_read_timeout(kReadSeconds);
    client->set_write_timeout(kReadSeconds);
    return client;
}

void DownloadSession::StartWorker(Part& first) {
    ++runningWorkers_;
    // Each worker thread runs parts until a stop is asked or no part is free. It is not the
    // caller's thread, so it never splits and never ticks. The part is held by reference and must
    // keep its address while the worker runs.
    workers_.emplace_back([this, &first] {
        Part* part = &first;
        while (part != nullptr) {
            FetchPart(*part, false);
            std::lock_guard<std::mutex> guard(lock_);
            part = stop_ ? nullptr : TakeFreePart();
        }
        std::lock_guard<std::mutex> guard(lock_);
        --runningWorkers_;
    });
}

// The first answer showed a large file from a server that honours Range, and the first
// connection alone would take a while yet: what is left after `at` is shared out, the
// first connection keeping the first share.
void DownloadSession::Split(Part& first, uint64_t at, uint64_t length) {
    const uint64_t rest = length - at;
    // One connection per whole MiB left, capped at settings_.connections. Example: at = 4 MiB,
    // length = 100 MiB and four connections give rest 96 MiB, count 4 and share 24 MiB. The first
    // part then ends at 28 MiB, and new parts cover 28–52, 52–76 and 76–100 MiB; the last one
    // absorbs what the division drops.
    const uint64_t count = std::min<uint64_t>(settings_.connections, std::max<uint64_t>(1, rest / (1 << 20)));
    // With under 2 MiB left, nothing is split.
    if (count < 2) return;
    const uint64_t share = rest / count;
    first.end = at + share;
    for (uint64_t i = 1; i < count; ++i) {
        const uint64_t begin = at + i * share;
        parts_.emplace_back(begin, i + 1 == count ? length : begin + share, begin);
    }
    FETCH_LOG(LogLevel::Info, L"package of %llu bytes: the last %llu over %llu connections", Ull(length), Ull(rest),
              Ull(count));
    // Runs with lock_ held, which MaybeSplit takes. The +1 counts the caller's thread, which keeps
    // fetching the first part.
    while (runningWorkers_ + 1 < settings_.connections) {
        Part* part = TakeFreePart();
        if (part == nullptr) break;
        StartWorker(*part);
    }
}

// More connections only pay where one is slow: on a fast line they share the same CPU
// and disk. Judged once, a moment into the first answer.
void DownloadSession::MaybeSplit(Part& first, uint64_t from, uint64_t pos, Clock::time_point answerStart) {
    const auto elapsed = Clock::now() - answerStart;
    // Too early to judge: splitPending_ stays set and the next chunk asks again.
    if (elapsed < settings_.splitAfter) return;
    // Cleared before the estimate, so the decision is made at most once, whichever way it goes.
    splitPending_ = false;
    const uint64_t length = first.end.load();
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double rate = static_cast<double>(pos - from) / seconds;
    // Example: 6 MiB in 3 s is 2 MiB/s, and with 94 MiB still to come that is 47 s, so a split
    // happens only if 47 s reaches settings_.splitWhenLonger. Nothing received yet counts as a
    // very long wait.
    const double left = rate > 0 ? static_cast<double>(length - pos) / rate : 1e9;
    if (left < std::chrono::duration<double>(settings_.splitWhenLonger).count()) return;
    std::lock_guard<std::mutex> guard(lock_);
    // Rechecked under lock_: the file is split only while the first part is still the only one and
    // no stop was asked.
    if (parts_.size() == 1 && !stop_) Split(first, pos, length);
}

void DownloadSession::FetchPart(Part& part, bool callerThread) {
    unsigned quietTries = 0;
    std::chrono::milliseconds pause = settings_.firstPause;
    while (!stop_) {
        uint64_t gained = 0;
        const Outcome outcome = FetchOnce(part, callerThread, &gained);
        if (gained != 0) sawBytes_ = true;
        if (outcome == Outcome::Done || outcome == Outcome::Cancelled) return;
        // Restart, Refused and FileFailed are handed to Fail without a retry.
        if (outcome != Outcome::Broken) {
            Fail(outcome);
            return;
        }
        // A server that never sent a byte in this attempt is not asked again: the other
        // scheme is tried instead, as for a refused connection.
        quietTries = gained >= kProgressingTry ? 0 : quietTries + 1;
        // A try counts as progress only from 1 MiB up. Smaller gains still add to quietTries, so a
        // server that trickles a few bytes per try ends after settings_.retries + 1 such tries.
        if (!sawBytes_ || quietTries > settings_.retries) {
            Fail(Outcome::Broken);
            return;
        }
        if (gained >= kProgressingTry) pause = settings_.firstPause;
        FETCH_LOG(LogLevel::Info, L"package transfer broke at %llu, again from there in %lld ms",
                  Ull(part.done.load()), static_cast<long long>(pause.count()));
        // The wait is slept in 10 ms steps, so a stop ends it within about one step.
        for (auto slept = std::chrono::milliseconds(0); slept < pause && !stop_; slept += std::chrono::milliseconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pause = std::min(pause * 2, kLongestPause);
    }
}

DownloadSession::Outcome DownloadSession::FetchOnce(Part& part, bool callerThread, uint64_t* gained) {
    const uint64_t from = part.done.load();
    const uint64_t end = part.end.load();
    // A part starting at 0 with no known end asks for the whole file with no Range header;
    // anything else asks for a range.
    const bool askRange = from > 0 || end != kOpenEnd;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Once ranges are known to be unusable, a ranged try is not sent at all.
        if (askRange && !rangesUsable_) return Outcome::Restart;
    }
    httplib::Headers headers;
    if (askRange) {
        // The HTTP end is inclusive: from 1000 to an exclusive end of 2000 asks "bytes=1000-1999",
        // while an open end asks "bytes=1000-".
        headers.emplace("Range", "bytes=" + std::to_string(from) + "-" +
                                     (end != kOpenEnd ? std::to_string(end - 1) : std::string()));
    }
    const uint64_t cap = announced_ ? static_cast<uint64_t>(target_.announced.size) : kOpenEnd;
    std::unique_ptr<httplib::ClientImpl> client = MakeClient();
    PackageFileWriter writer(file_, from);
    Outcome outcome = Outcome::Broken;
    uint64_t answerEnd = kOpenEnd;
    uint64_t pos = from;
    bool reachedEnd = false;
    Clock::time_point answerStart = Clock::now();
    bool answered = false;
    httplib::Error error = httplib::Error::Success;
    {
        WatchdogRules rules;
        rules.minBytesPerWindow = settings_.lowSpeedBytes;
        rules.window = settings_.lowSpeedWindow;
        // The watchdog lives only for the Get call and is destroyed before the writer is flushed.
        ClientWatchdog watchdog(*client, rules);
        httplib::Result result = client->Get(
            target_.path.empty() ? std::string("/") : target_.path, headers,
            [&](const httplib::Response& answer) {
                answerStart = Clock::now();
                // answerStart is reset when the head arrives, so the split rate measures the body
                // alone.
                return CheckAnswer(answer, part, from, askRange, &outcome, &answerEnd);
            },
            [&](const char* data, size_t length) {
                if (stop_) {
                    outcome = Outcome::Cancelled;
                    return false;
                }
                const uint64_t limit = part.end.load();
                // part.end is reread for each chunk because Split can shorten it mid-answer.
                // Example: limit 28,000, pos 27,990 and a 64-byte chunk write 10 bytes.
                const size_t take = limit != kOpenEnd && pos + length > limit ? static_cast<size_t>(limit - pos) : length;
                if (pos + take > cap) {
                    FETCH_LOG(LogLevel::Error, L"package host sends more than the announced %llu bytes", Ull(cap));
                    NoteFailure(TransferFailureKind::Other,
                                "the server sends more than the announced " + std::to_string(cap) + " bytes");
                    outcome = Outcome::Refused;
                    return false;
                }
                if (!writer.Write(data, take)) {
                    outcome = Outcome::FileFailed;
                    return false;
                }
                pos += take;
                // Published after each chunk, so other threads reading the part see the position
                // as it grows.
                part.done = pos;
                part.flushed = writer.Flushed();
                *gained += take;
                watchdog.Received(take);
                if (callerThread) {
                    if (splitPending_) MaybeSplit(part, from, pos, answerStart);
                    Tick(false);
                }
                // The rest of this answer belongs to another connection's range.
                reachedEnd = limit != kOpenEnd && pos >= limit;
                // Stopping is needed only when the server would send past the limit; an answer
                // that ends exactly there finishes on its own.
                return !(reachedEnd && answerEnd > limit);
            });
        answered = static_cast<bool>(result);
        error = result.error();
        if (watchdog.Fired()) {
            FETCH_LOG(LogLevel::Error, L"package transfer stopped: %hs", watchdog.Reason());
            NoteFailure(TransferFailureKind::Timeout, std::string("the transfer stopped: ") + watchdog.Reason());
        }
    }
    // Flushed on every path, cancel and error included, and part.flushed is read again afterwards.
    const bool flushed = writer.Flush();
    part.flushed = writer.Flushed();
    if (!flushed || outcome == Outcome::FileFailed) {
        // One box for the whole download, shown by Run on the caller's thread, however
        // many connections failed to write.
        std::lock_guard<std::mutex> guard(lock_);
        if (fileError_ == 0) fileError_ = platform::LastError();
        return Outcome::FileFailed;
    }
    // Reaching the end wins over the cancelled exchange that the write callback caused.
    if (reachedEnd) return Outcome::Done;
    if (outcome != Outcome::Broken) return outcome;
    if (answered && part.end.load() == kOpenEnd) {
        // An answer without a length ended normally: it was the whole file.
        std::lock_guard<std::mutex> guard(lock_);
        // length_ takes the byte count under lock_, as the other connections read it.
        part.end = pos;
        length_ = pos;
        return Outcome::Done;
    }
    if (!answered) {
        FETCH_LOG(LogLevel::Error, L"package transfer failed: %hs after %llu bytes", httplib::to_string(error).c_str(),
                  Ull(*gained));
        if (error != httplib::Error::Canceled) NoteFailure(error);
    } else {
        // An answer that closed early is noted as cut short; FetchPart retries from part.done,
        // which equals pos.
        NoteFailure(TransferFailureKind::CutShort, "the transfer ended after " + std::to_string(pos) + " bytes");
    }
    return Outcome::Broken;
}

// The answer's head, held against what was asked and what is known of the file. false
// ends the exchange with *outcome saying how the download goes on.
bool DownloadSession::CheckAnswer(const httplib::Response& answer, Part& part, uint64_t from, bool rangeAsked,
                                  Outcome* outcome, uint64_t* answerEnd) {
    const int status = answer.status;
    const auto refuse = [&](Outcome how, const char* why) {
        FETCH_LOG(LogLevel::Error, L"package answer status %d refused: %hs", status, why);
        // refuse is only called with lock_ held, because it writes lastFailure_ directly.
        lastFailure_ = Failure{true, false, httplib::Error::Success, TransferFailureKind::Other,
                               "the server's answer was refused: " + std::string(why)};
        *outcome = how;
        return false;
    };
    if (status == 416) {
        std::lock_guard<std::mutex> guard(lock_);
        return refuse(Outcome::Restart, "range not satisfiable");
    }
    if (status != 200 && status != 206) {
        FETCH_LOG(LogLevel::Error, L"package answer status %d", status);
        NoteFailure(TransferFailureKind::Status, "the server answered HTTP " + std::to_string(status));
        *outcome = status >= 500 ? Outcome::Broken : Outcome::Refused;
        return false;
    }
    uint64_t contentLength = 0;
    const bool haveLength = ParseByteCount(answer.get_header_value("Content-Length"), &contentLength);
    uint64_t total = 0;
    // From here to the return lock_ is held, because rangesUsable_, length_, etag_ and
    // splitPending_ are shared between connections.
    std::lock_guard<std::mutex> guard(lock_);
    if (status == 200 && rangeAsked) {
        rangesUsable_ = false;
        return refuse(Outcome::Restart, "the range was ignored");
    }
    if (status == 206) {
        ContentRange range;
        const uint64_t end = part.end.load();
        // Example: asking bytes=1000-1999 passes only with a Content-Range of "bytes
        // 1000-1999/5000" and, if present, a Content-Length of 1000. An open-ended ask must run to
        // total - 1.
        if (!rangeAsked || !ParseContentRange(answer.get_header_value("Content-Range"), &range) ||
            range.first != from || (end != kOpenEnd && range.last != end - 1) ||
            (end == kOpenEnd && range.last != range.total - 1) ||
            (haveLength && contentLength != range.last - range.first + 1)) {
            rangesUsable_ = false;
            return refuse(Outcome::Restart, "not the range asked for");
        }
        total = range.total;
        *answerEnd = range.last + 1;
    } else {
        total = haveLength ? contentLength : 0;
        *answerEnd = haveLength ? contentLength : kOpenEnd;
    }
    if (announced_ && total > static_cast<uint64_t>(target_.announced.size)) {
        return refuse(Outcome::Refused, "larger than announced");
    }
    const std::string etag = answer.get_header_value("ETag");
    // A zero length or an absent ETag on either side is not compared.
    if ((length_ != 0 && total != 0 && total != length_) || (!etag_.empty() && !etag.empty() && etag != etag_)) {
        return refuse(Outcome::Restart, "the file changed on the server");
    }
    if (length_ == 0) length_ = total;
    if (etag_.empty()) etag_ = etag;
    if (part.end.load() == kOpenEnd && total != 0) part.end = total;
    const bool honoursRange = status == 206 || answer.get_header_value("Accept-Ranges") == "bytes";
    if (status == 200) {
        // Only a plain 200 for the single first part arms the split check, and only for files of
        // at least settings_.parallelFrom with more than one connection allowed.
        splitPending_ = honoursRange && rangesUsable_ && total >= settings_.parallelFrom && settings_.connections > 1 &&
                        parts_.size() == 1;
    }
    return true;
}
