#pragma once
// An installer window created and run modally on a thread of its own, the way the driver
// runs it, while the test thread plays the user. The code RunModal returned and when the
// window was created and when its loop ended stay readable afterwards.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "toolkit/WindowImplBase.h"

namespace testing_support {

inline constexpr wchar_t kInstallerTitle[] = L"Orvane云电脑安装程序";

template <typename W>
class ModalWindow {
public:
    using Clock = std::chrono::steady_clock;

    // beforeCreate runs on the window's thread, before Create.
    explicit ModalWindow(std::unique_ptr<W> window, std::function<void(W&)> beforeCreate = nullptr)
        : window_(std::move(window)) {
        std::promise<toolkit::WindowHandle> created;
        std::future<toolkit::WindowHandle> handle = created.get_future();
        thread_ = std::thread([this, beforeCreate, &created] {
            if (beforeCreate) beforeCreate(*window_);
            createdAt_ = Clock::now();
            created.set_value(window_->Create(0, kInstallerTitle, 0x10CE0000, 0x100));
            code_ = window_->RunModal();
            endedAt_ = Clock::now();
        });
        handle_ = handle.get();
    }

    // A test that failed half-way asks the window to go; a window that refuses waits for
    // its own close.
    ~ModalWindow() {
        if (!thread_.joinable()) return;
        window_->Close(0);
        thread_.join();
    }

    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

    W& window() { return *window_; }
    toolkit::WindowHandle handle() const { return handle_; }
    Clock::time_point createdAt() const { return createdAt_; }

    // Waits for the modal loop to end; the closing code.
    int Join() {
        if (thread_.joinable()) thread_.join();
        return code_;
    }
    Clock::time_point endedAt() {
        Join();
        return endedAt_;
    }

private:
    std::unique_ptr<W> window_;
    std::thread thread_;
    toolkit::WindowHandle handle_ = 0;
    int code_ = -100;
    Clock::time_point createdAt_;
    Clock::time_point endedAt_;
};

}  // namespace testing_support
