#pragma once
// Process-wide table of live windows: handle -> window and the queue of its thread.
// Posting looks the window up under the table's lock, so a message can never reach a
// window after it was taken out of the table.
#include <memory>
#include <vector>

#include "toolkit/MessageQueue.h"

namespace toolkit {
class WindowImplBase;
}

namespace toolkit::detail {

// A scripted call: wParam a std::function<void(WindowImplBase&)>* owned by the message.
constexpr uint32_t kMsgInvoke = 0xBF01;

WindowHandle RegisterWindow(WindowImplBase* window, std::shared_ptr<ThreadQueue> queue);
// Takes the window out of the table and returns its pending messages.
std::vector<QueuedMessage> UnregisterWindow(WindowHandle handle);
// false when the window is gone or its thread has ended; the message is then not taken.
bool PostToWindow(QueuedMessage message);
std::shared_ptr<ThreadQueue> QueueOfWindow(WindowHandle handle);
// The window, when it is alive; only its own thread may use the result.
WindowImplBase* LookupWindow(WindowHandle handle);

}  // namespace toolkit::detail
