#pragma once
// Ends a client's exchange from another thread when it goes on too long. The library's own
// time-outs bound single reads only, so a server that drips a byte now and then would hold
// the caller for ever; the watchdog bounds the whole exchange (a deadline) and the rate
// (too few bytes within a window counts as a broken transfer).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/detail/HttpLib.h"

struct WatchdogRules {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    uint64_t minBytesPerWindow = 0;  // 0: no rate rule
    std::chrono::milliseconds window{60000};
};

class ClientWatchdog {
public:
    ClientWatchdog(httplib::ClientImpl& client, const WatchdogRules& rules);
    ~ClientWatchdog();  // stops watching; the client is left as it is
    ClientWatchdog(const ClientWatchdog&) = delete;
    ClientWatchdog& operator=(const ClientWatchdog&) = delete;

    // Counts received bytes for the rate rule (any thread).
    void Received(uint64_t bytes);
    // Whether the watchdog ended the exchange, and why ("deadline", "low speed").
    bool Fired() const;
    const char* Reason() const;

private:
    void Watch();

    httplib::ClientImpl& client_;
    const WatchdogRules rules_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    const char* reason_ = nullptr;
    uint64_t received_ = 0;
    std::thread thread_;
};
