#pragma once
// Notifications: what a control tells its window ("click", "selectchanged", "textchanged").
// Delivery order: the sender's notifyHandlers in the order they were added (a handler
// returning false stops the ones after it), then the window's OnNotification.
#include <functional>
#include <string>
#include <vector>

namespace toolkit {

class CControlUI;

struct Notification {
    std::wstring type;
    CControlUI* sender = nullptr;
};

using NotifyHandler = std::function<bool(Notification&)>;

// The event source of a control. Handlers run on the window's thread.
class EventSource {
public:
    EventSource& operator+=(NotifyHandler handler) {
        if (handler) handlers_.push_back(std::move(handler));
        return *this;
    }
    // Runs the handlers in order until one returns false; true when none did.
    bool operator()(Notification& n) const {
        for (const auto& h : handlers_) {
            if (!h(n)) return false;
        }
        return true;
    }
    size_t size() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<NotifyHandler> handlers_;
};

// A member operation of a window as a handler: notifyHandlers += MakeDelegate(this, &W::OnX).
template <typename T>
NotifyHandler MakeDelegate(T* object, bool (T::*method)(Notification&)) {
    return [object, method](Notification& n) { return (object->*method)(n); };
}

}  // namespace toolkit
