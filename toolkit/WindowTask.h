#pragma once
// A posted window task: a callable that takes the window and returns a boolean, carried by
// WM_RUN_TASK in wParam. Once posted the toolkit owns it: it runs on the window's thread
// unless the window is closing, and it is freed in every case.
#include <memory>
#include <type_traits>
#include <utility>

namespace toolkit {

class WindowImplBase;

class WindowTask {
public:
    virtual ~WindowTask() = default;
    virtual bool Run(WindowImplBase& window) = 0;
};

template <typename F>
class CallableWindowTask final : public WindowTask {
public:
    explicit CallableWindowTask(F f) : f_(std::move(f)) {}
    bool Run(WindowImplBase& window) override { return f_(window); }

private:
    F f_;
};

template <typename F>
std::unique_ptr<WindowTask> MakeWindowTask(F&& f) {
    return std::make_unique<CallableWindowTask<std::decay_t<F>>>(std::forward<F>(f));
}

}  // namespace toolkit
