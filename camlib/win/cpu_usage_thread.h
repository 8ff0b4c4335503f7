#pragma once
// Processor policy 2: while cameras stream, a thread at idle priority keeps
// one processor busy, so that it never enters a deep idle state; it gives its
// time slices away while the system is already busy.
#include <atomic>

#include "win/clock.h"
#include "win/system_info.h"
#include "win/threads.h"

namespace vandrel::win {

constexpr int kUsageSamples = 50;
constexpr uint32_t kYieldFromBusyPercent = 20;

// The share of processor time spent busy from `oldest` to `newest`:
// (kernel + user - idle) x 100 / (kernel + user), the kernel time including
// the idle time; 0 when no time passed between them.
uint32_t BusyPercent(const SystemTimes& oldest, const SystemTimes& newest);

// thread_cpu_usage: one sample of the system times per millisecond (measured
// on the performance counter of `frequency` counts per second) into a ring of
// 50; from the 50th on, each further millisecond spins with Sleep(0) while
// the system was at least 20 % busy over the ring. Runs while `requests` is
// not 0.
void RunCpuUsage(Clock& clock, SystemInfo& system, Threads& threads,
                 const std::atomic<int32_t>& requests, int64_t frequency);

}  // namespace vandrel::win
