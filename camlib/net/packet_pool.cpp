/*
 * Cuts one aligned buffer into equal slots and chains them into the free list. Allocate must
 * succeed before FreeAll, and Take finds nothing until FreeAll has run.
 */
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
    slotBytes_ = slotBytes;
    // Needs hsize of at least 16, or the unsigned difference wraps.
    headerAt_ = hsize - netproto::kStreamHeader;
    hsize_ = hsize;
    return true;
}

void PacketPool::FreeAll() {
    free_ = nullptr;
    freeCount_ = 0;
    // Counting down leaves slot 0 on top, so Take starts at the buffer's beginning.
    for (uint32_t i = capacity_; i-- > 0;) {
        PacketSlot& slot = slots_[i];
        slot.packet = memory_.get() + size_t{i} * slotBytes_;
        slot.header = slot.packet + headerAt_;
        slot.payload = slot.packet + hsize_;
        slot.ringUses = nullptr;
        Give(&slot);
    }
}

}  // namespace vandrel
