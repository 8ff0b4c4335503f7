/*
 * Keeps a processor occupied in one-millisecond spins and measures the system's load between them.
 * Each pass of RunCpuUsage stores a sample in a ring, compares it with the oldest one through
 * BusyPercent once the ring is full, and spins with or without yielding accordingly. The request
 * count is read once per pass, so the loop ends at the first check that finds 0.
 */
#include "win/cpu_usage_thread.h"

#include <algorithm>

#include "base/log.h"

namespace vandrel::win {
namespace {

// Lines of this thread are written at debug level with vendor-request tracing.
bool TraceOn() {
    return (PrivateFlags() & kFlagDeviceTrace) != 0 && LogClassOn(kLogClassDebug);
}

void SpinOneMillisecond(Clock& clock, int64_t frequency, bool yield) {
    // A frequency of 10,000,000 gives 10,000 counts per millisecond; the minimum of 1 makes the
    // spin wait for the counter to advance even when the division gives 0.
    const int64_t counts = std::max<int64_t>(frequency / 1000, 1);
    const int64_t start = clock.PerformanceCounter();
    while (clock.PerformanceCounter() - start < counts) {
        if (yield) clock.Sleep(0);
    }
}

}  // namespace

uint32_t BusyPercent(const SystemTimes& oldest, const SystemTimes& newest) {
    // The times are unsigned, so a counter that went backwards would wrap to a huge difference; it
    // counts as not busy instead.
    if (newest.kernel < oldest.kernel || newest.user < oldest.user || newest.idle < oldest.idle)
        return 0;
    const uint64_t total = (newest.kernel - oldest.kernel) + (newest.user - oldest.user);
    const uint64_t idle = newest.idle - oldest.idle;
    if (total == 0 || idle >= total) return 0;
    // With kernel time up 80, of which 75 idle, and user time up 20, the total is 100 and the
    // result 25.
    return static_cast<uint32_t>((total - idle) * 100 / total);
}

void RunCpuUsage(Clock& clock, SystemInfo& system, Threads& threads,
                 const std::atomic<int32_t>& requests, int64_t frequency) {
    if (TraceOn()) logPrint("%s: <--", "thread_cpu_usage");
    threads.SetCurrentPriorityIdle();
    SystemTimes ring[kUsageSamples];
    uint64_t taken = 0;
    while (requests.load() != 0) {
        SystemTimes& slot = ring[taken % kUsageSamples];
        // A failed read repeats the newest sample: no time passed.
        if (!system.Times(&slot) && taken > 0) slot = ring[(taken - 1) % kUsageSamples];
        ++taken;
        bool yield = false;
        if (taken >= kUsageSamples) {
            // Since taken is already incremented, this slot is the next to be overwritten and so
            // the oldest: at taken = 50 the newest sample is in slot 49 and the oldest in slot 0.
            const SystemTimes& oldest = ring[taken % kUsageSamples];
            yield = BusyPercent(oldest, slot) >= kYieldFromBusyPercent;
        }
        SpinOneMillisecond(clock, frequency, yield);
    }
    if (TraceOn()) logPrint("%s: -->", "thread_cpu_usage");
}

}  // namespace vandrel::win
