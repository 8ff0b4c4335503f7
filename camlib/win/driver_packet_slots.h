#pragma once
// The packet buffers of a driver's frame report seen as the stream engine's
// packet slots, so the camera side assembles a frame the driver delivered
// exactly as one read from the socket. The stream header and payload are
// found from the pool's own layout, not from pointers in the buffer the
// driver could have overwritten; the report was checked before (pool
// buffers, lengths inside them).
#include <cstdint>
#include <memory>

#include "net/packet_pool.h"
#include "win/packet_driver_records.h"

namespace vandrel::win {

class DriverPacketSlots {
  public:
    // For frames of at most `maxnum` packets of a stream whose header has
    // `headerLength` bytes (18 with the header-offset flag, else 16).
    DriverPacketSlots(uint32_t maxnum, bool headerOffsetFlag, uint32_t headerLength);
    DriverPacketSlots(const DriverPacketSlots&) = delete;
    DriverPacketSlots& operator=(const DriverPacketSlots&) = delete;

    // The slots of a reported frame's `count` (at most maxnum) buffers, in
    // the report's order, valid until the next call.
    const PacketSlot* const* Adapt(void* const* packets, uint32_t count);

  private:
    uint32_t maxnum_;
    uint32_t headerAt_;
    uint32_t payloadAt_;
    std::unique_ptr<PacketSlot[]> slots_;
    std::unique_ptr<const PacketSlot*[]> order_;
};

}  // namespace vandrel::win
