/*
 * Checks a ring of move-only or shared entries that can be filled and emptied at both ends.
 * Entries are pushed and popped first to move the start of the ring, then pushed at both ends so
 * that order is tested across the wrap and through growth. Shared pointers show when a popped or
 * cleared slot lets go of its entry.
 */
#include "api/camera/entry_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vandrel {
namespace {

// The ring's contents front to back, emptying it.
std::vector<int> Drain(EntryRing<std::unique_ptr<int>>& ring) {
    // Entries are moved out one by one, so the ring is empty afterwards and its order can be
    // checked only once.
    std::vector<int> out;
    while (!ring.empty()) out.push_back(*ring.pop_front());
    return out;
}

TEST(EntryRing, KeepsOrderAtBothEndsAcrossTheWrapAndWhileGrowing) {
    struct Case {
        const char* name;
        size_t reserved;
        int cycles;  // entries through the ring before the check, to wrap it
    };
    // Growing from a wrapped ring must lay the entries out in order again.
    const Case cases[] = {{"within the reserve", 8, 5},
                          {"grown when wrapped", 3, 2},
                          {"grown from nothing", 0, 0},
                          {"grown twice", 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRing<std::unique_ptr<int>> ring;
        ring.Reserve(c.reserved);
        for (int i = 0; i < c.cycles; ++i) {
            // Each push and pop leaves the ring empty but moves its start on by one slot.
            ring.push_back(std::make_unique<int>(i));
            ring.pop_front();
        }
        // The pushes are mixed so that the result reads 0 to 5: 2, 3, then 1 in front, 4 behind, 0
        // in front and 5 behind.
        ring.push_back(std::make_unique<int>(2));
        ring.push_back(std::make_unique<int>(3));
        ring.push_front(std::make_unique<int>(1));
        ring.push_back(std::make_unique<int>(4));
        ring.push_front(std::make_unique<int>(0));
        ring.push_back(std::make_unique<int>(5));
        EXPECT_EQ(ring.size(), 6u);
        EXPECT_EQ(*ring.front(), 0);
        EXPECT_EQ(*ring.back(), 5);
        EXPECT_EQ(*ring.pop_back(), 5);
        EXPECT_EQ(Drain(ring), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_GE(ring.capacity(), std::max<size_t>(c.reserved, 6));
    }
}

TEST(EntryRing, AReservedRingMovesEntriesWithoutGrowingAndReleasesWhatItPops) {
    EntryRing<std::shared_ptr<int>> ring;
    ring.Reserve(4);
    const auto entry = std::make_shared<int>(7);
    // At most two entries are held at a time, so four slots are enough however many rounds run.
    for (int i = 0; i < 100; ++i) {
        ring.push_back(entry);
        ring.push_front(entry);
        ring.pop_back();
        ring.pop_front();
    }
    EXPECT_EQ(ring.capacity(), 4u);
    EXPECT_EQ(entry.use_count(), 1) << "a popped slot keeps no reference";
    ring.push_back(entry);
    ring.push_back(entry);
    // Clearing must destroy the entries as well as reset the count, or the shared pointer would
    // still be referenced.
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(entry.use_count(), 1);
    EXPECT_EQ(ring.capacity(), 4u) << "the slots stay for the next stream";
}

}  // namespace
}  // namespace vandrel
