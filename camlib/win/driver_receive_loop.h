#pragma once
// The stream engine's receive loop over the packet driver: once a frame per
// report (frame handed on, its buffers given back, straight on to the next
// report), otherwise a wait of at most 10 ms on the driver's event. The loop
// alone sends the flush control, so a flush asked from any thread reaches the
// driver on the loop's next round.
#include <atomic>
#include <cstdint>

#include "win/driver_report.h"
#include "win/events.h"
#include "win/packet_driver.h"

namespace vandrel::win {

// What the loop asks of the stream it serves.
class DriverStream {
  public:
    virtual ~DriverStream() = default;
    // The frame's packet buffers, in the driver's order.
    virtual void Frame(void* const* packets, uint32_t count) = 0;
    // Sends the 30-byte stream-start datagram on the data socket again: 0 or
    // the socket error.
    virtual DWORD ResendStart() = 0;
    // Stops the stream with fatal code 1 (the camera's sink hears it once).
    virtual void Fatal() = 0;
};

// The fields the loop shares with the engine's other threads.
struct DriverLoopState {
    std::atomic<uint32_t> running{1};
    std::atomic<uint8_t> flush{0};
    std::atomic<uint32_t> droppedReports{0};
};

constexpr DWORD kDriverReportWaitMs = 10;

// Runs until `state.running` is 0 or the driver reports a fatal status.
void RunDriverLoop(PacketDriver& driver, Events& events, Handle driverEvent, const PoolView& pool,
                   DriverLoopState& state, DriverStream& stream);

}  // namespace vandrel::win
