#pragma once
// The rules of global memory that the data source relies on, checked against
// any body of the seam: natively the fake's, under Wine the system's, so
// that the fake keeps the system's rules.
#include <gtest/gtest.h>

#include <cstring>

#include "win/global_memory.h"

namespace vandrel::win {

inline void CheckGlobalMemoryRules(GlobalMemory& memory) {
    // A fixed block: its handle is its address; it has no lock count, and an
    // unlock says it stays locked.
    HGlobal fixed = memory.Alloc(kGmemFixed | kGmemZeroInit, 100);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(memory.Lock(fixed), fixed);
    EXPECT_TRUE(memory.Unlock(fixed));
    EXPECT_EQ(memory.Size(fixed), 100u);
    EXPECT_EQ(memory.Handle(fixed), fixed);
    const auto* zeros = static_cast<const uint8_t*>(fixed);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(zeros[i], 0) << i;

    // A movable block: a handle that is no address, locks that count.
    HGlobal movable = memory.Alloc(kGmemMoveable | kGmemZeroInit, 64);
    ASSERT_NE(movable, nullptr);
    auto* bytes = static_cast<uint8_t*>(memory.Lock(movable));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), movable);
    EXPECT_EQ(memory.Handle(bytes), movable);
    EXPECT_EQ(memory.Lock(movable), bytes) << "locked twice, at one address";
    EXPECT_TRUE(memory.Unlock(movable)) << "still locked once";
    EXPECT_FALSE(memory.Unlock(movable)) << "unlocked";
    std::memset(bytes, 0x5A, 64);

    // Grown while unlocked: the handle stays, the bytes go along, the rest is zero.
    ASSERT_EQ(memory.ReAlloc(movable, 200, kGmemMoveable | kGmemZeroInit), movable);
    EXPECT_EQ(memory.Size(movable), 200u);
    bytes = static_cast<uint8_t*>(memory.Lock(movable));
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[63], 0x5A);
    EXPECT_EQ(bytes[64], 0);
    EXPECT_EQ(bytes[199], 0);
    memory.Unlock(movable);

    // A fixed block grown with leave to move keeps its bytes.
    std::memset(fixed, 0x33, 100);
    HGlobal grown = memory.ReAlloc(fixed, 4096, kGmemMoveable);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(memory.Size(grown), 4096u);
    EXPECT_EQ(static_cast<const uint8_t*>(memory.Lock(grown))[99], 0x33);
    memory.Unlock(grown);

    EXPECT_EQ(memory.Lock(nullptr), nullptr);
    EXPECT_EQ(memory.Free(movable), nullptr);
    EXPECT_EQ(memory.Free(grown), nullptr);
}

}  // namespace vandrel::win
