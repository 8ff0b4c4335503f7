/*
 * Translates driver packet buffers into engine slots by adding offsets fixed at construction,
 * without copying packet data. The slot arrays are reused by each call.
 */
#include "win/driver_packet_slots.h"

#include <cstring>

namespace vandrel::win {

DriverPacketSlots::DriverPacketSlots(uint32_t maxnum, bool headerOffsetFlag, uint32_t headerLength)
    : maxnum_(maxnum),
      headerAt_(static_cast<uint32_t>(kPacketDatagram) + (headerOffsetFlag ? 2 : 0)),
      payloadAt_(static_cast<uint32_t>(kPacketDatagram) + headerLength),
      slots_(new PacketSlot[maxnum]),
      order_(new const PacketSlot*[maxnum]) {}

const PacketSlot* const* DriverPacketSlots::Adapt(void* const* packets, uint32_t count) {
    // Keeps the writes inside both arrays, which hold maxnum_ entries.
    if (count > maxnum_) count = maxnum_;
    for (uint32_t i = 0; i < count; ++i) {
        auto* buffer = static_cast<uint8_t*>(packets[i]);
        uint32_t length = 0;
        std::memcpy(&length, buffer + kPacketPayloadLength, sizeof length);
        PacketSlot& slot = slots_[i];
        slot.packet = buffer + kPacketDatagram;
        slot.header = buffer + headerAt_;
        slot.payload = buffer + payloadAt_;
        slot.payloadLength = static_cast<int32_t>(length);
        order_[i] = &slot;
    }
    return order_.get();
}

}  // namespace vandrel::win
