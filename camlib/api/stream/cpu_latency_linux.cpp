/*
 * Counts the streams that ask for low wake-up latency and holds one descriptor of the latency
 * device from the first request to the last release, because the kernel honours the value only
 * while that descriptor stays open.
 */
#include "api/stream/cpu_latency.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "vandrelcam.h"

namespace vandrel {
namespace {

constexpr const char* kLatencyDevice = "/dev/cpu_dma_latency";

struct LatencyState {
    std::mutex mutex;
    int32_t requests = 0;
    int fd = -1;
};

LatencyState& State() {
    static LatencyState state;
    return state;
}

}  // namespace

void CpuLatencyRequest(bool on, uint64_t modelFlags, int32_t value) {
    // Releases pass this filter too, so a release needs flags and a value that pass as the
    // request's did.
    if ((modelFlags & MF_DDR) || value < 0) return;
    LatencyState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (on) {
        if (s.requests++ == 0 && s.fd < 0) {
            s.fd = ::open(kLatencyDevice, O_WRONLY | O_CLOEXEC);
            // A failed or short write drops the descriptor, but the request stays counted so that
            // its release still balances.
            if (s.fd >= 0 && ::write(s.fd, &value, sizeof value) != sizeof value) {
                ::close(s.fd);
                s.fd = -1;
            }
        }
        return;
    }
    if (s.requests == 0) return;
    if (--s.requests == 0 && s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
}

int32_t CpuLatencyRequests() {
    LatencyState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requests;
}

}  // namespace vandrel
