/*
 * Forwards each request unchanged to the Windows library's own latency policy.
 */
#include "api/stream/cpu_latency.h"
#include "win/library_startup.h"

namespace vandrel {

void CpuLatencyRequest(bool on, uint64_t modelFlags, int32_t value) {
    win::CpuLatencyRequest(on, modelFlags, value);
}

}  // namespace vandrel
