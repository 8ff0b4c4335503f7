#include "net/packet_pool.h"

#include <new>

#include "net/net_protocol.h"

namespace vandrel {

bool PacketPool::Allocate(uint32_t count, uint32_t slotBytes, uint32_t hsize) {
    memory_ = AllocateAligned(size_t{count} * slotBytes);
    slots_.reset(new (std::nothrow) PacketSlot[count]);
    if (!memory_ || !slots_) {
        memory_.reset();
        slots_.reset();
        return false;
    }
    capacity_ = count;
    free_ = nullptr;
    freeCount_ = 0;
    const size_t headerAt = hsize - netproto::kStreamHeader;
    for (uint32_t i = count; i-- > 0;) {
        PacketSlot& slot = slots_[i];
        slot.packet = memory_.get() + size_t{i} * slotBytes;
        slot.header = slot.packet + headerAt;
        slot.payload = slot.packet + hsize;
    }
    return true;
}

void PacketPool::FreeAll() {
    free_ = nullptr;
    freeCount_ = 0;
    for (uint32_t i = capacity_; i-- > 0;) Give(&slots_[i]);
}

}  // namespace vandrel
