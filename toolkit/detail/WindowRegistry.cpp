/*
 * Keeps one process-wide map from handle to window pointer and the queue of that window's thread,
 * guarded by a single mutex reached through function-local statics. Every lookup, post and removal
 * holds that lock for its whole duration. UnregisterWindow drains the window's pending messages
 * before releasing it, so no PostToWindow can push for a handle after its entry is erased.
 */
#include "toolkit/detail/WindowRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace toolkit::detail {
namespace {

struct Entry {
    WindowImplBase* window;
    std::shared_ptr<ThreadQueue> queue;
};

std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<WindowHandle, Entry>& Table() {
    static std::unordered_map<WindowHandle, Entry> table;
    return table;
}

// Starts at 1, so 0 never names a window; fetch_add keeps handles unique without taking the table
// lock.
std::atomic<WindowHandle> g_nextHandle{1};

}  // namespace

WindowHandle RegisterWindow(WindowImplBase* window, std::shared_ptr<ThreadQueue> queue) {
    WindowHandle h = g_nextHandle.fetch_add(1);
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().emplace(h, Entry{window, std::move(queue)});
    return h;
}

std::vector<QueuedMessage> UnregisterWindow(WindowHandle handle) {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(handle);
    if (it == Table().end()) return {};
    // The shared_ptr is copied first because erase destroys the entry's copy; this keeps the queue
    // alive for TakeMessagesFor.
    std::shared_ptr<ThreadQueue> queue = it->second.queue;
    Table().erase(it);
    return queue->TakeMessagesFor(handle);
}

bool PostToWindow(QueuedMessage message) {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(message.target);
    if (it == Table().end()) return false;
    return it->second.queue->Push(std::move(message));
}

std::shared_ptr<ThreadQueue> QueueOfWindow(WindowHandle handle) {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second.queue;
}

WindowImplBase* LookupWindow(WindowHandle handle) {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second.window;
}

}  // namespace toolkit::detail
