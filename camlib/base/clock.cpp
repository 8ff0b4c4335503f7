/*
 * Reads the monotonic clock and sleeps through POSIX calls.
 */
#include "base/clock.h"

#include <sched.h>
#include <time.h>

namespace vandrel {

uint32_t ClockGetTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cut to 32 bits makes the count wrap after about 49.7 days.
    return static_cast<uint32_t>(ms);
}

void SleepMs(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remainder in ts, so the next round sleeps only
    // that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace vandrel
