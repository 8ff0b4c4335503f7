#pragma once
// The process-wide request for a low processor wake-up latency, held while
// any camera streams. On Linux the first streaming start opens
// "/dev/cpu_dma_latency" and writes the value, the last stop closes it
// (cpu_latency_linux.cpp); the Windows library keeps the processors awake by
// its CPU policy (cpu_latency_windows.cpp).
#include <cstdint>

namespace vandrel {

// Models with frame memory, and negative values, make no request. No result:
// a device file that cannot be opened is ignored (Linux).
void CpuLatencyRequest(bool on, uint64_t modelFlags, int32_t value);
// Streaming cameras holding a request (tests of the Linux body; the Windows
// policy keeps its own count).
int32_t CpuLatencyRequests();

}  // namespace vandrel
