/*
 * Implements the per-thread message queues and the loops that drain them. Each thread gets its
 * ThreadQueue lazily through a thread_local holder, whose destructor shuts the queue down when the
 * thread ends, so later Push calls fail and pending messages are discarded. Posters push
 * QueuedMessage values under the queue mutex and wake the backend. The owning thread pops them one
 * at a time in DispatchOneMessage, finds the target window in the registry and calls its
 * HandleMessage. A message whose window is gone goes to DiscardMessage, which frees a task or
 * invocation carried in wParam and completes any SyncReply with 0, so a blocked sender returns.
 */
#include "toolkit/MessageQueue.h"

#include <cstdio>
#include <exception>

#include "toolkit/Backend.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/WindowTask.h"
#include "toolkit/detail/WindowRegistry.h"

namespace toolkit {
namespace {

using Invocation = std::function<void(WindowImplBase&)>;

// Shuts the thread's queue down when the thread ends, so nobody waits on it for ever.
struct QueueHolder {
    // Null until CurrentThreadQueue first runs on this thread.
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue) queue->Shutdown();
    }
};

// One holder per thread, destroyed when that thread exits.
thread_local QueueHolder t_queue;

}  // namespace

// Only the first call counts: a later Complete keeps the first result. notify_all wakes every
// waiter at once.
void SyncReply::Complete(intptr_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (done) return;
    done = true;
    result = value;
    cv.notify_all();
}

// The predicate form also returns true when Complete ran before the wait began. It returns false
// only when the timeout passes with done still false.
bool SyncReply::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, timeout, [this] { return done; });
}

// The payload type is chosen by message number. wParam is zeroed so a second discard of the same
// message frees nothing twice. The 0 reply is what InvokeOnWindowThread reads as "dropped".
void DiscardMessage(QueuedMessage& message) {
    if (message.msg == WM_RUN_TASK) {
        delete reinterpret_cast<WindowTask*>(message.wParam);
        message.wParam = 0;
    } else if (message.msg == detail::kMsgInvoke) {
        delete reinterpret_cast<Invocation*>(message.wParam);
        message.wParam = 0;
    }
    if (message.reply) message.reply->Complete(0);
}

ThreadQueue::~ThreadQueue() { Shutdown(); }

// The condition variable is notified under the lock, and the backend's WakeThread is called only
// after mutex_ is released.
bool ThreadQueue::Push(QueuedMessage message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After Shutdown nothing is stored, and the caller still owns what wParam points to.
        if (shutDown_) return false;
        items_.push_back(std::move(message));
        cv_.notify_all();
    }
    if (Backend* backend = GetBackend()) backend->WakeThread(*this);
    return true;
}

bool ThreadQueue::TryPop(QueuedMessage* message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return false;
    *message = std::move(items_.front());
    items_.pop_front();
    return true;
}

size_t ThreadQueue::PendingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
}

void ThreadQueue::WaitForMessage(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once when messages are already pending. woken_ is reset afterwards, so one Wake
    // ends only one wait.
    cv_.wait_for(lock, timeout, [this] { return !items_.empty() || woken_ || shutDown_; });
    woken_ = false;
}

void ThreadQueue::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cv_.notify_all();
}

// Matching messages keep their relative order; erase returns the next iterator, so none is
// skipped.
std::vector<QueuedMessage> ThreadQueue::TakeMessagesFor(WindowHandle target) {
    std::vector<QueuedMessage> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->target == target) {
            taken.push_back(std::move(*it));
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// The pending messages are swapped out under the lock and discarded outside it, so deleting tasks
// and completing replies runs without mutex_ held. A second call, such as the one from the
// destructor, finds an empty deque.
void ThreadQueue::Shutdown() {
    std::deque<QueuedMessage> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutDown_ = true;
        pending.swap(items_);
        cv_.notify_all();
    }
    for (QueuedMessage& m : pending) DiscardMessage(m);
}

std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
    // The queue records the creating thread's id as its owner.
    if (!t_queue.queue) t_queue.queue = std::make_shared<ThreadQueue>(std::this_thread::get_id());
    return t_queue.queue;
}

void PostQuitMessage(int code) {
    // Target 0 marks a thread message. The code goes through intptr_t so a negative code survives
    // the round trip: -1 becomes all-ones in wParam and comes back as -1 below.
    CurrentThreadQueue()->Push(QueuedMessage{0, kMsgQuit, static_cast<uintptr_t>(static_cast<intptr_t>(code)), 0, nullptr});
}

DispatchResult DispatchOneMessage(int* quitCode) {
    std::shared_ptr<ThreadQueue> queue = CurrentThreadQueue();
    QueuedMessage m;
    if (!queue->TryPop(&m)) return DispatchResult::None;
    // Only a quit with target 0 ends a loop; a kMsgQuit addressed to a window goes to that window.
    if (m.target == 0 && m.msg == kMsgQuit) {
        *quitCode = static_cast<int>(static_cast<intptr_t>(m.wParam));
        return DispatchResult::Quit;
    }
    WindowImplBase* window = detail::LookupWindow(m.target);
    // A window that no longer exists still has its payload freed and its sender answered with 0.
    // This counts as Dispatched, so the caller keeps draining.
    if (window == nullptr) {
        DiscardMessage(m);
        return DispatchResult::Dispatched;
    }
    intptr_t result = 0;
    try {
        result = window->HandleMessage(m.msg, m.wParam, m.lParam);
    } catch (const std::exception& e) {
        // No exception may leave the loop; the message counts as handled with 0.
        std::fprintf(stderr, "toolkit: message %u ended by an exception: %s\n", m.msg, e.what());
    } catch (...) {
        std::fprintf(stderr, "toolkit: message %u ended by an exception\n", m.msg);
    }
    // The sender gets the handler's result, or 0 when an exception ended the handler.
    if (m.reply) m.reply->Complete(result);
    return DispatchResult::Dispatched;
}

// Waits in slices of at most 100 ms so done() is rechecked often; a 250 ms timeout with an idle
// queue waits 100, 100, then 50 ms.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    std::shared_ptr<ThreadQueue> queue = CurrentThreadQueue();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The box runs on: a quit waits for the loop around it.
    bool quit = false;
    int quitCode = 0;
    // Its destructor reposts the held quit on every return path.
    struct PutBack {
        bool& quit;
        int& code;
        ~PutBack() {
            if (quit) PostQuitMessage(code);
        }
    } putBack{quit, quitCode};
    while (!done()) {
        int code = 0;
        DispatchResult r = DispatchOneMessage(&code);
        // Only the first quit's code is kept; later quits met in the same pump are dropped.
        if (r == DispatchResult::Quit && !quit) {
            quit = true;
            quitCode = code;
        }
        if (r == DispatchResult::Dispatched) continue;
        auto now = std::chrono::steady_clock::now();
        // At the deadline the result is whatever done() says then.
        if (now >= deadline) return done();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        Backend* backend = GetBackend();
        auto slice = std::min(left, std::chrono::milliseconds(100));
        if (backend != nullptr) backend->WaitForMessages(*queue, slice);
        else queue->WaitForMessage(slice);
    }
    return true;
}

bool InvokeOnWindowThread(WindowHandle window, std::function<void(WindowImplBase&)> fn,
                          std::chrono::milliseconds timeout) {
    std::shared_ptr<ThreadQueue> queue = detail::QueueOfWindow(window);
    if (!queue) return false;
    // On the owner thread fn runs directly; a blocking wait there would stall the very loop that
    // has to dispatch the call.
    if (queue->Owner() == std::this_thread::get_id()) {
        WindowImplBase* w = detail::LookupWindow(window);
        if (w == nullptr) return false;
        fn(*w);
        return true;
    }
    auto reply = std::make_shared<SyncReply>();
    QueuedMessage m{window, detail::kMsgInvoke, reinterpret_cast<uintptr_t>(new Invocation(std::move(fn))), 0, reply};
    // When the post fails, the invocation is still owned here and DiscardMessage deletes it.
    if (!detail::PostToWindow(m)) {
        DiscardMessage(m);
        return false;
    }
    // The window procedure answers 1 after running the call; 0 means it was dropped.
    return reply->Wait(timeout) && reply->result == 1;
}

}  // namespace toolkit
