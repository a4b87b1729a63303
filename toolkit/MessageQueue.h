#pragma once
// The per-thread message queue. Every thread that creates a window gets one; messages
// posted to a window wait in the queue of the window's thread until that thread's loop
// dispatches them. Safe to use from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/UiTypes.h"

namespace toolkit {

class WindowImplBase;

// The answer of a message sent from another thread.
struct SyncReply {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    intptr_t result = 0;

    void Complete(intptr_t value);
    // true when completed within the timeout.
    bool Wait(std::chrono::milliseconds timeout);
};

struct QueuedMessage {
    WindowHandle target = 0;
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::shared_ptr<SyncReply> reply;  // set for a message sent from another thread
};

// Releases what a message that will never be handled carries (a task, a scripted call)
// and answers its sender with 0.
void DiscardMessage(QueuedMessage& message);

class ThreadQueue {
public:
    explicit ThreadQueue(std::thread::id owner) : owner_(owner) {}
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    std::thread::id Owner() const { return owner_; }
    // false once the owning thread has ended (the caller keeps what the message carries).
    bool Push(QueuedMessage message);
    bool TryPop(QueuedMessage* message);
    size_t PendingCount();
    // Blocks until a message is there, Wake is called or the timeout passes.
    void WaitForMessage(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    void Wake();
    // Removes and returns the pending messages of one window.
    std::vector<QueuedMessage> TakeMessagesFor(WindowHandle target);
    // The owning thread ends: pending and later messages are discarded.
    void Shutdown();

private:
    const std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<QueuedMessage> items_;
    bool woken_ = false;
    bool shutDown_ = false;
};

// The calling thread's queue, made on first use and shut down when the thread ends.
std::shared_ptr<ThreadQueue> CurrentThreadQueue();

// Asks the calling thread's loops to end: a quit message with the code, after the messages
// already queued.
void PostQuitMessage(int code);

enum class DispatchResult { None, Dispatched, Quit };
// Dispatches one pending message of the calling thread. A quit message is taken out of
// the queue and its code goes to *quitCode: the loop that met it puts it back when it ends
// (PostQuitMessage), so the outer loop sees it too.
DispatchResult DispatchOneMessage(int* quitCode);
// Dispatches the calling thread's messages until done() holds or the timeout passes (a
// modal box keeps its thread's windows alive this way). true when done() held. A quit
// message met meanwhile is held and put back before it returns.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs fn on the window's thread and waits for it; false when the window is gone or the
// call did not finish within the timeout. Used by scripted input and inspection.
bool InvokeOnWindowThread(WindowHandle window, std::function<void(WindowImplBase&)> fn,
                          std::chrono::milliseconds timeout);

}  // namespace toolkit
