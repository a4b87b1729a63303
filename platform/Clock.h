#pragma once
// Local time with milliseconds, and the id of the calling thread.
#include <cstdint>
#include <ctime>

namespace platform {

struct LocalTime {
    unsigned year, month, day;          // month 1-12
    unsigned hour, minute, second, millisecond;
};

LocalTime LocalTimeNow();
LocalTime LocalTimeOf(time_t t);        // millisecond 0
uint32_t CurrentThreadId();
void SleepMs(unsigned ms);

}  // namespace platform
