#pragma once
// The packet slots of a stream engine: one buffer made when the engine is
// created, handed out and taken back without allocating.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/aligned_buffer.h"

namespace vandrel {

// One received datagram. `header` is the 16-byte stream header inside it,
// `payload` what follows the camera's header size.
struct PacketSlot {
    PacketSlot* next = nullptr;  // free-list link
    const uint8_t* header = nullptr;
    const uint8_t* payload = nullptr;
    int32_t payloadLength = 0;
    // Room for one packet of the camera's size; or, lent to a datagram that
    // lies in a receive ring, that datagram.
    uint8_t* packet = nullptr;
    // The use count of the ring memory the slot points into (null: the
    // slot's own memory); one less once the slot comes back.
    uint32_t* ringUses = nullptr;
};

// A last-in first-out free list of slots. Only the receive thread takes and
// returns slots, so it needs no lock.
class PacketPool {
  public:
    PacketPool() = default;
    PacketPool(const PacketPool&) = delete;
    PacketPool& operator=(const PacketPool&) = delete;

    // `count` slots of `slotBytes` each; the header lies at hsize - 16, the
    // payload at hsize. False when the memory is not there. The slots stay
    // out of the free list until FreeAll.
    bool Allocate(uint32_t count, uint32_t slotBytes, uint32_t hsize);
    // Every slot on the free list, pointing into its own memory again.
    void FreeAll();
    // Points a taken slot at a datagram elsewhere, whose memory `uses` counts.
    void Lend(PacketSlot& slot, uint8_t* datagram, uint32_t& uses) const {
        slot.packet = datagram;
        slot.header = datagram + headerAt_;
        slot.payload = datagram + hsize_;
        slot.ringUses = &uses;
        ++uses;
    }

    // A free slot, or null when every slot is in use.
    PacketSlot* Take() {
        PacketSlot* slot = free_;
        if (slot) {
            free_ = slot->next;
            --freeCount_;
        }
        return slot;
    }
    void Give(PacketSlot* slot) {
        if (slot->ringUses) {
            --*slot->ringUses;
            slot->ringUses = nullptr;
        }
        slot->next = free_;
        free_ = slot;
        ++freeCount_;
    }

    uint32_t capacity() const { return capacity_; }
    uint32_t freeCount() const { return freeCount_; }

  private:
    AlignedBuffer memory_;
    std::unique_ptr<PacketSlot[]> slots_;
    PacketSlot* free_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t freeCount_ = 0;
    uint32_t slotBytes_ = 0;
    uint32_t headerAt_ = 0;
    uint32_t hsize_ = 0;
};

}  // namespace vandrel
