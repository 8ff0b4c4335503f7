/*
 * Picks the source of the stream statistics and filters the controls that reach the driver; a null
 * or closed driver is accepted by both functions.
 */
#include "win/driver_engine_link.h"

#include "base/log.h"

namespace vandrel::win {

void ReadStreamStatistics(PacketDriver* bound, const SoftwareCounters& counters,
                          StatisticsRecord& record) {
    if (bound && bound->IsOpen()) {
        bound->Statistics(record);
        return;
    }
    // The last value is zero because the software counters hold nothing for it.
    record = {counters.recv, counters.lost, counters.totalframe, counters.discard, counters.ack, 0};
}

void ForwardEngineControl(PacketDriver* bound, uint32_t id, uint32_t value) {
    if (!bound || !bound->IsOpen() || id == kControlFlush) return;
    if (const DWORD error = bound->Control(id, value))
        VLOG_ERROR("%s: errno = %u", "put", static_cast<unsigned>(error));
}

}  // namespace vandrel::win
