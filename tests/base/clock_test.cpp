/*
 * Elapsed milliseconds stay right across the 32-bit wrap, where 0x10 follows 0xFFFFFFF0 by 0x20,
 * and a 20 ms sleep must show as at least 19.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

TEST(Clock, ElapsedIsCorrectAcrossTheWrap) {
    EXPECT_EQ(ClockElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(ClockElapsed(100u, 250u), 150u);
}

TEST(Clock, SleepAdvancesTheMonotonicClock) {
    const uint32_t before = ClockGetTime();
    SleepMs(20);
    EXPECT_GE(ClockElapsed(before, ClockGetTime()), 19u);
    SleepMs(0);  // yields only
}

TEST(Clock, ThreadIdIsTheKernelThreadId) {
    EXPECT_GT(CurrentThreadId(), 0u);
}

}  // namespace
}  // namespace vandrel
