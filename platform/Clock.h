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
// millisecond 0; all fields 0 for a time the system cannot convert (Windows: before 1601)
LocalTime LocalTimeOf(time_t t);
uint32_t CurrentThreadId();
void SleepMs(unsigned ms);

}  // namespace platform
