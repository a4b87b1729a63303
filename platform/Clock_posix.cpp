/*
 * Gives local time and the thread id through POSIX calls. Both time functions convert with
 * localtime_r and share FromTm, which turns the fields of struct tm into LocalTime.
 */
#include "platform/Clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

LocalTime FromTm(const struct tm& tm, unsigned millisecond) {
    LocalTime t{};
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted here.
    t.year = static_cast<unsigned>(tm.tm_year + 1900);
    t.month = static_cast<unsigned>(tm.tm_mon + 1);
    t.day = static_cast<unsigned>(tm.tm_mday);
    t.hour = static_cast<unsigned>(tm.tm_hour);
    t.minute = static_cast<unsigned>(tm.tm_min);
    t.second = static_cast<unsigned>(tm.tm_sec);
    t.millisecond = millisecond;
    return t;
}

}  // namespace

LocalTime LocalTimeNow() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    localtime_r(&ts.tv_sec, &tm);
    // Nanoseconds become milliseconds by integer division: 123456789 ns gives 123.
    return FromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1000000));
}

LocalTime LocalTimeOf(time_t t) {
    struct tm tm {};
    // A time localtime_r cannot convert yields the all-zero LocalTime.
    if (localtime_r(&t, &tm) == nullptr) return LocalTime{};
    return FromTm(tm, 0);
}

// The kernel's id of the thread, as the system tools show it (not the pthread handle).
uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void SleepMs(unsigned ms) {
    struct timespec left {};
    left.tv_sec = static_cast<time_t>(ms / 1000);
    left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // A signal ends nanosleep early; the loop sleeps again for the remainder it wrote back into
    // left.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
