/*
 * Checks how a pool slot borrows ring memory and returns it. Lend points a slot into the ring and
 * adds one to the caller's use count, Give takes that one off, and FreeAll sets the slots back to
 * their own memory. Draining the pool at the end shows every slot's pointers.
 */
#include "net/packet_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vandrel {

TEST(PacketPool, ALentSlotCountsAgainstItsMemoryUntilItComesBack) {
    PacketPool pool;
    ASSERT_TRUE(pool.Allocate(4, 100, 18));
    pool.FreeAll();
    uint8_t ring[64] = {};
    uint32_t uses = 0;
    PacketSlot* a = pool.Take();
    PacketSlot* b = pool.Take();
    // Kept before the loan, since Lend replaces the slot's pointer.
    uint8_t* own = b->packet;
    pool.Lend(*a, ring, uses);
    pool.Lend(*b, ring + 32, uses);
    EXPECT_EQ(uses, 2u);
    EXPECT_EQ(a->packet, ring);
    EXPECT_EQ(a->header, ring + 2) << "an 18-byte header: the stream header after two bytes";
    EXPECT_EQ(a->payload, ring + 18);
    pool.Give(a);
    EXPECT_EQ(uses, 1u);
    EXPECT_EQ(a->ringUses, nullptr) << "counted once";
    pool.Give(b);
    EXPECT_EQ(uses, 0u);
    EXPECT_EQ(pool.freeCount(), 4u);

    // Every slot points into its own memory again once all are freed.
    pool.FreeAll();
    std::vector<uint8_t*> packets;
    while (PacketSlot* s = pool.Take()) {
        packets.push_back(s->packet);
        EXPECT_EQ(s->header, s->packet + 2);
        EXPECT_EQ(s->payload, s->packet + 18);
    }
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_NE(std::find(packets.begin(), packets.end(), own), packets.end());
    for (uint8_t* p : packets) EXPECT_TRUE(p < ring || p >= ring + sizeof ring);
}

}  // namespace vandrel
