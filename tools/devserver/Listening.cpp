#include "Listening.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

struct Loop {
    httplib::Server* server = nullptr;
    std::atomic<bool> ended{false};
    bool stopSent = false;
    std::thread thread;
};

// The library's stop() does nothing before the loop has marked itself running, so it is
// sent only once the loop runs (or never, when the loop has already ended).
bool StopWhenRunning(Loop& loop) {
    if (loop.ended) return true;
    if (!loop.stopSent && loop.server->is_running()) {
        loop.server->stop();
        loop.stopSent = true;
    }
    return false;
}

}  // namespace

bool ServeUntilStopped(const std::vector<httplib::Server*>& servers,
                       const volatile std::sig_atomic_t& stopRequested, std::chrono::milliseconds grace) {
    std::vector<std::unique_ptr<Loop>> loops;
    for (httplib::Server* server : servers) {
        auto loop = std::make_unique<Loop>();
        loop->server = server;
        Loop* raw = loop.get();
        loop->thread = std::thread([raw] {
            raw->server->listen_after_bind();
            raw->ended = true;
        });
        loops.push_back(std::move(loop));
    }
    while (stopRequested == 0) std::this_thread::sleep_for(kPoll);

    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        bool allEnded = true;
        for (auto& loop : loops) allEnded = StopWhenRunning(*loop) && allEnded;
        if (allEnded) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (auto& loop : loops) loop->thread.detach();
            for (auto& loop : loops) loop.release();  // the detached threads still use them
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    for (auto& loop : loops) loop->thread.join();
    return true;
}
