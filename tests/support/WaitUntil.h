#pragma once
// Polling for something another thread or process brings about, with a time-out that
// fails the test instead of hanging it.
#include <chrono>
#include <functional>

namespace testing_support {

// true as soon as condition() is; false once timeout has passed without it.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10));

}  // namespace testing_support
