#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

// Both counters advance by at least the milliseconds slept, and by no more than the system's own clock
// saw pass around them, however long a busy machine kept the sleeper waiting.
TEST(CLOCK, TickCountAndClockCountSleptMilliseconds)
{
    auto before = std::chrono::steady_clock::now();
    uint32_t ticks = TickCount();
    uint32_t clock = ClockMilliseconds();
    SleepMilliseconds(30);
    int32_t slept = int32_t(ClockMilliseconds() - clock);
    int32_t ticked = int32_t(TickCount() - ticks);
    double passed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(slept, 30);
    EXPECT_GE(ticked, 30);
    // Whole milliseconds: two truncated readings differ by less than one more than the time between them.
    EXPECT_LE(slept, passed + 1);
    EXPECT_LE(ticked, passed + 1);
}
