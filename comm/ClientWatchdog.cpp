#include "comm/ClientWatchdog.h"

#include "platform/Sockets.h"

namespace {

// How often the rules are looked at; also how soon a stop is repeated when the client had
// not opened its socket yet at the first one.
constexpr std::chrono::milliseconds kTick{100};

}  // namespace

ClientWatchdog::ClientWatchdog(httplib::ClientImpl& client, const WatchdogRules& rules)
    : client_(client), rules_(rules) {
    // A stopped TLS connection is still written to once (its close notice).
    platform::PrepareSockets();
    thread_ = std::thread([this] { Watch(); });
}

ClientWatchdog::~ClientWatchdog() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ClientWatchdog::Received(uint64_t bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    received_ += bytes;
}

bool ClientWatchdog::Fired() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reason_ != nullptr;
}

const char* ClientWatchdog::Reason() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reason_ != nullptr ? reason_ : "";
}

void ClientWatchdog::Watch() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> guard(lock_);
    Clock::time_point windowStart = Clock::now();
    uint64_t windowBytes = received_;
    while (!done_) {
        wake_.wait_for(guard, kTick);
        if (done_) break;
        const Clock::time_point now = Clock::now();
        if (reason_ == nullptr && now >= rules_.deadline) reason_ = "deadline";
        if (reason_ == nullptr && rules_.minBytesPerWindow != 0 && now - windowStart >= rules_.window) {
            if (received_ - windowBytes < rules_.minBytesPerWindow) reason_ = "low speed";
            windowStart = now;
            windowBytes = received_;
        }
        if (reason_ != nullptr) {
            // The stop only shuts the socket down; the exchange's own thread then fails its
            // read or write and cleans up. Repeated until the exchange is over.
            guard.unlock();
            client_.stop();
            guard.lock();
        }
    }
}
