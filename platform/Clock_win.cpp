/*
 * Gives local time and the thread id on Windows. Both time functions fill a SYSTEMTIME and copy it
 * into LocalTime through FromSystemTime.
 */
#include "platform/Clock.h"

#include "platform/detail/Win32.h"

namespace platform {
namespace {

LocalTime FromSystemTime(const SYSTEMTIME& st, unsigned millisecond) {
    LocalTime t{};
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = millisecond;
    return t;
}

}  // namespace

LocalTime LocalTimeNow() {
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    return FromSystemTime(st, st.wMilliseconds);
}

LocalTime LocalTimeOf(time_t t) {
    // Seconds since 1970 in 100-nanosecond units since 1601, then the time zone's rules.
    constexpr long long kEpochDifference = 11644473600LL;
    // Example: t = 0 gives 11644473600 × 10000000 = 116444736000000000 ticks.
    const long long ticks = (static_cast<long long>(t) + kEpochDifference) * 10000000LL;
    // A time before 1601 gives negative ticks and the all-zero result.
    if (ticks < 0) return LocalTime{};
    // FILETIME splits the 64-bit count into its low and high 32-bit halves.
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcTime{}, local{};
    // A null zone means the currently active time zone's rules.
    if (!::FileTimeToSystemTime(&utc, &utcTime) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local)) {
        return LocalTime{};
    }
    return FromSystemTime(local, 0);
}

uint32_t CurrentThreadId() { return ::GetCurrentThreadId(); }

void SleepMs(unsigned ms) { ::Sleep(ms); }

}  // namespace platform
