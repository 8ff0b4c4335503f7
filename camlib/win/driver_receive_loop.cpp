/*
 * Fetches driver reports in a loop on the calling thread and turns each into a call on the stream,
 * the driver or the log. Every round sends a pending flush first, then fetches one report, and the
 * handler's answer decides whether to wait, go on at once or stop. Other threads steer the loop
 * only through the atomics of DriverLoopState.
 */
#include "win/driver_receive_loop.h"

#include <vector>

#include "base/log.h"

namespace vandrel::win {
namespace {

enum class Next { kWait, kAtOnce, kStop };

void LogFailure(DWORD error) {
    if (error) VLOG_ERROR("%s: errno = %u", "loopdrv", static_cast<unsigned>(error));
}

void FlushIfAsked(PacketDriver& driver, DriverLoopState& state) {
    // Reading and clearing in one step loses no request: one that arrives later is sent next
    // round, while several before this point merge into one flush.
    if (state.flush.exchange(0)) LogFailure(driver.Control(kControlFlush, 0));
}

// A nonzero status is final: the stream is told before the loop ends.
Next HandleStatus(uint32_t status, DriverStream& stream) {
    if (status == 0) return Next::kWait;
    if (status == kDriverDisabledStatus)
        VLOG_ERROR("%s: fatal, maybe performance driver is disabled for this NIC", "loopdrv");
    else
        VLOG_ERROR("%s: fatal, status = 0x%08x", "loopdrv", status);
    stream.Fatal();
    return Next::kStop;
}

Next HandleReport(const DriverReport& report, PacketDriver& driver, DriverLoopState& state,
                  DriverStream& stream) {
    switch (report.kind) {
        case ReportKind::kFrame:
            VLOG_DETAIL("%s: fno = %u, num = %u", "loopdrv", report.word, report.count);
            stream.Frame(report.packets, report.count);
            // Released only after Frame returns, because the packets still lie in buffers the
            // driver may refill once it has them back. The stream must therefore be done with them
            // by then.
            LogFailure(driver.ReleaseFrame());
            return Next::kAtOnce;
        case ReportKind::kDropped:
            // Its buffers go back all the same, so the driver can go on.
            state.droppedReports.fetch_add(1);
            VLOG_ERROR("%s: bad report dropped, fno = %u, num = %u", "loopdrv", report.word,
                       report.count);
            LogFailure(driver.ReleaseFrame());
            return Next::kWait;
        case ReportKind::kResend: {
            // A failed resend is only logged; the loop carries on.
            const DWORD error = stream.ResendStart();
            if (error)
                VLOG_ERROR("%s: errno = %u, len = %u", "socksend", static_cast<unsigned>(error),
                           30u);
            return Next::kWait;
        }
        case ReportKind::kStatus:
            return HandleStatus(report.word, stream);
        case ReportKind::kBadType:
            VLOG_ERROR("%s: bad type = %d", "loopdrv", static_cast<int>(report.word));
            return Next::kWait;
    }
    return Next::kWait;
}

}  // namespace

void RunDriverLoop(PacketDriver& driver, Events& events, Handle driverEvent, const PoolView& pool,
                   DriverLoopState& state, DriverStream& stream) {
    VLOG_DEBUG("%s: <--", "loopdrv");
    // Elements of 64 bits give the 8-byte alignment ReadReport needs. The one buffer serves all
    // rounds, so a report's packet list lasts only until the next fetch.
    std::vector<uint64_t> report(ReportBytes(pool.shape.maxnum) / sizeof(uint64_t));
    const auto reportBytes = static_cast<DWORD>(report.size() * sizeof(uint64_t));
    while (state.running.load()) {
        FlushIfAsked(driver, state);
        Next next = Next::kWait;
        // A failed fetch leaves the answer at kWait, so a driver that keeps failing does not make
        // the loop spin.
        if (const DWORD error = driver.FetchReport(report.data(), reportBytes))
            LogFailure(error);
        else
            next = HandleReport(ReadReport(report.data(), pool), driver, state, stream);
        if (next == Next::kStop) break;
        // The wait's result is not needed: event or time-out, the next round checks running and
        // flush again, so a stop is noticed after about 10 ms at most when idle.
        if (next == Next::kWait) events.Wait(driverEvent, kDriverReportWaitMs);
    }
    VLOG_DEBUG("%s: -->", "loopdrv");
}

}  // namespace vandrel::win
