/*
 * Checks the platform clock helpers against the C library. LocalTimeOf must match std::localtime
 * field by field. LocalTimeNow must fall on the day of a time read just before or just after it.
 * CurrentThreadId must be non-zero, stay the same within a thread and differ between threads.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "support/TestRoot.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root_;
};

TEST_F(ClockTest, LocalTimeOfGivesTheLocalCalendarFields) {
    // The sample times run from 0 up to 4102444799, past the largest signed 32-bit value.
    for (time_t t : {time_t{0}, time_t{86399}, time_t{951782400}, time_t{1700000000},
                     time_t{4102444799}}) {
        SCOPED_TRACE(static_cast<long long>(t));
        // The expected fields come from std::localtime, so the test follows the machine's time
        // zone. tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
        const std::tm expected = *std::localtime(&t);
        const platform::LocalTime got = platform::LocalTimeOf(t);
        EXPECT_EQ(got.year, static_cast<unsigned>(expected.tm_year + 1900));
        EXPECT_EQ(got.month, static_cast<unsigned>(expected.tm_mon + 1));
        EXPECT_EQ(got.day, static_cast<unsigned>(expected.tm_mday));
        EXPECT_EQ(got.hour, static_cast<unsigned>(expected.tm_hour));
        EXPECT_EQ(got.minute, static_cast<unsigned>(expected.tm_min));
        EXPECT_EQ(got.second, static_cast<unsigned>(expected.tm_sec));
        // time_t holds whole seconds, so milliseconds must be 0.
        EXPECT_EQ(got.millisecond, 0u);
    }
}

TEST_F(ClockTest, LocalTimeNowIsTodayWithMilliseconds) {
    const time_t before = std::time(nullptr);
    const platform::LocalTime now = platform::LocalTimeNow();
    const time_t after = std::time(nullptr);
    const platform::LocalTime a = platform::LocalTimeOf(before);
    const platform::LocalTime b = platform::LocalTimeOf(after);
    // Either day is accepted, since midnight may pass between the two reads.
    EXPECT_TRUE((now.year == a.year && now.month == a.month && now.day == a.day) ||
                (now.year == b.year && now.month == b.month && now.day == b.day));
    EXPECT_LT(now.millisecond, 1000u);
}

TEST_F(ClockTest, ThreadIdsDifferBetweenThreadsAndStayWithinOne) {
    const uint32_t mine = platform::CurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(platform::CurrentThreadId(), mine);
    uint32_t other = 0;
    // The thread is joined before other is read, so the write is complete.
    std::thread([&other] { other = platform::CurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

}  // namespace
