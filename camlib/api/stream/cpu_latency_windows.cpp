#include <mutex>

#include "api/stream/cpu_latency.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

struct LatencyState {
    std::mutex mutex;
    int32_t requests = 0;
};

LatencyState& State() {
    static LatencyState state;
    return state;
}

}  // namespace

void CpuLatencyRequest(bool on, uint64_t modelFlags, int32_t value) {
    if ((modelFlags & MF_DDR) || value < 0) return;
    LatencyState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (on)
        ++s.requests;
    else if (s.requests > 0)
        --s.requests;
}

int32_t CpuLatencyRequests() {
    LatencyState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requests;
}

}  // namespace vandrel
