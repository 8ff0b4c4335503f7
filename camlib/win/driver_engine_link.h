#pragma once
// What the stream engine asks of a bound packet driver beside its receive
// loop: the statistics (the driver's, or the socket path's own counters in the
// same layout) and the engine controls the caller's thread forwards.
#include <cstdint>

#include "win/packet_driver.h"

namespace vandrel::win {

// The socket path's counters.
struct SoftwareCounters {
    uint64_t recv = 0;
    uint64_t lost = 0;
    uint32_t totalframe = 0;
    uint32_t discard = 0;
    uint32_t ack = 0;
};

// statdrv: from the driver when one is bound (a failed request leaves
// `record` as it was), else the software counters.
void ReadStreamStatistics(PacketDriver* bound, const SoftwareCounters& counters,
                          StatisticsRecord& record);

// An engine control the engine stored (wait percent, flush, pause), sent on
// to a bound driver: every id but flush, which only the receive loop sends.
// A failure is logged; nothing when no driver is bound.
void ForwardEngineControl(PacketDriver* bound, uint32_t id, uint32_t value);

}  // namespace vandrel::win
