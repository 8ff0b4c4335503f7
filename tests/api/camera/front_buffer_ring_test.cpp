/*
 * Tests how large a frame buffer must be and how the ring passes its slots around. A slot is taken
 * from the free list, filled and queued by PutFilled, taken by the consumer, and given back with
 * PutFree. The ring also counts grabbed frames and has two events, one for a freed buffer and one
 * for a ready frame. Its length and allocator are set before init_frontbuffer, which builds the
 * slots. Most tests here check at which end of a list a slot goes in, since that decides which
 * frame or buffer comes next.
 */
#include "api/camera/front_buffer_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

constexpr OrvixcamResolution kFirst{2592, 1944};
constexpr OrvixcamResolution kSecond{1296, 972};

OrvixcamModelInfo ModelWith(uint64_t flags) {
    OrvixcamModelInfo model{};
    model.flag = flags;
    model.preview = 2;
    model.res[0] = kFirst;
    model.res[1] = kSecond;
    return model;
}

TEST(FrontBufferSize, FollowsTheModelLayoutOrStaysAsGiven) {
    const uint32_t w0 = kFirst.width, h0 = kFirst.height;
    // The three sizes are one formula times the bytes per pixel: 1536 is 3 x 512 and 1024 is 2 x
    // 512. With one byte it is 1945 x 2592 + 512 = 5041952.
    const uint32_t triple = w0 * 3 * (h0 + 1) + 1536;
    const uint32_t wide = (h0 + 1) * w0 * 2 + 1024;
    const uint32_t plain = (h0 + 1) * w0 + 512;
    // The same formula for the second resolution: 973 x 1296 + 512 = 1261520.
    const uint64_t scaledSecond = (uint64_t{kSecond.height} + 1) * kSecond.width + 512;
    struct Case {
        const char* what;
        uint64_t flags;
        uint32_t raw;
        uint32_t index;
        OrvixcamResolution current;
        uint8_t format;
        uint64_t expected;
    } cases[] = {
        {"3-byte layout, RAW8", 0x20000000, triple, 1, kSecond, 0, scaledSecond * 1},
        {"3-byte layout, RGB888", 0x40000000, triple, 1, kSecond, 8, scaledSecond * 3},
        {"3-byte layout at index 0", 0x40000000, triple, 0, kFirst, VANDRELCAM_PIXELFORMAT_YUV444,
         ((uint64_t{h0} + 1) * w0 + 512) * 3},
        {"3-byte flags, other size", 0x20000000, plain, 0, kFirst, 0, plain},
        {"wide layout, RAW12", MF_DEPTH12, wide, 1, kSecond, 2, scaledSecond * 2},
        {"wide layout, GMCY8", MF_DEPTH10, wide, 1, kSecond, 9, scaledSecond * 1},
        {"wide layout, unknown format", MF_DEPTH16, wide, 1, kSecond, 19, scaledSecond * 2},
        {"wide size without the flags", MF_SENSOR0, wide, 1, kSecond, 2, wide},
        {"plain layout, second resolution", 0, plain, 1, kSecond, 4, scaledSecond},
        {"plain layout, index 0", 0, plain, 0, kFirst, 0, plain},
        {"no formula matches", MF_DEPTH12, 123457, 1, kSecond, 2, 123457},
    };
    // The given size counts as a layout only if it equals that layout's formula at the first
    // resolution and the flags agree. It is then worked out again for the current resolution and
    // format, so the RGB888 row gives 1261520 x 3 = 3784560. Where size and flags do not fit
    // together, the given size comes back unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(FrontBufferSize(c.flags, kFirst, c.raw, c.index, c.current, c.format), c.expected)
            << c.what;
    }
}

class RingTest : public ::testing::Test {
  protected:
    void Build(int32_t length) {
        // The length must be set first, because init_frontbuffer builds that many slots.
        ring_.SetFrontendDequeLength(length);
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_EQ(ring_.init_frontbuffer({1, kSecond, 0}), S_OK);
    }
    // Empties the free list and hands out the slots in the order the ring gives them. It ends on
    // the null that GetFree returns when nothing is free.
    std::vector<FrontSlot*> TakeAll() {
        std::vector<FrontSlot*> taken;
        while (FrontSlot* slot = ring_.GetFree(0x01)) taken.push_back(slot);
        return taken;
    }

    // Declared before the ring, which gets its address: members are built in this order and
    // destroyed in reverse, so the model exists as long as the ring does.
    OrvixcamModelInfo model_ = ModelWith(0);
    FrontBufferImpl ring_{(kFirst.height + 1) * kFirst.width + 512, &model_};
};

TEST_F(RingTest, BuildsTheRequestedLengthOfAlignedBuffers) {
    Build(6);
    EXPECT_EQ(ring_.RingSize(), 6u);
    EXPECT_EQ(ring_.FreeCount(), 6u);
    EXPECT_EQ(ring_.BufferSize(), (kSecond.height + 1) * kSecond.width + 512);
    for (FrontSlot* slot : TakeAll())
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot->data) % kFrameAlignment, 0u);
    // All six slots are still held by the test at this point; tearing the ring down does not wait
    // for their return.
    ring_.fini_frontbuffer();
    EXPECT_EQ(ring_.RingSize(), 0u);
    EXPECT_EQ(ring_.FreeCount(), 0u);
    EXPECT_EQ(ring_.GetFree(0), nullptr);
}

TEST_F(RingTest, GetFreeResetsTheRecordForANewFrame) {
    Build(2);
    // Another value than in the second call, so bin settings left over from the first use would
    // show up.
    FrontSlot* slot = ring_.GetFree(0x83);
    ASSERT_NE(slot, nullptr);
    slot->pixelFormat = 4;
    slot->roiPresent = slot->sensorRoiPresent = slot->status = 1;
    slot->extraBytes = 77;
    // A slot's data pointer may be moved while the slot is in use. The next GetFree must point it
    // at the slot's own buffer again.
    slot->data = nullptr;
    EXPECT_EQ(slot->next, nullptr);
    EXPECT_EQ(slot->prev, nullptr);
    ring_.UngetFree(slot);
    FrontSlot* again = ring_.GetFree(0x42);
    ASSERT_EQ(again, slot) << "a returned slot goes to the head";
    EXPECT_EQ(again->pixelFormat, kPixelFormatUnknown);
    EXPECT_EQ(again->roiPresent + again->sensorRoiPresent + again->status, 0);
    EXPECT_EQ(again->extraBytes, 0u);
    EXPECT_EQ(again->data, again->buffer.get());
    // The one argument is split in two: 0x42 gives 0x40 as the form and 0x02 as the factor.
    EXPECT_EQ(again->binForm, 0x40);
    EXPECT_EQ(again->binFactor, 0x02);
}

TEST_F(RingTest, ProcessedBufferReturnsToTailBelowFiveAndToHeadFromFive) {
    for (int32_t length : {4, 5}) {
        Build(length);
        std::vector<FrontSlot*> slots = TakeAll();
        ASSERT_EQ(slots.size(), static_cast<size_t>(length));
        // The free list is empty here, so its order comes from these returns alone. At the tail
        // they line up as 1, 2, 3, 0 and slot 1 comes next; at the head the last one returned,
        // slot 0, is in front.
        for (size_t i = 1; i < slots.size(); ++i) ring_.PutFree(slots[i]);
        ring_.PutFree(slots[0]);  // returned last
        FrontSlot* next = ring_.GetFree(0);
        if (length == 4)
            EXPECT_EQ(next, slots[1]) << "n = 4: the oldest returned comes first";
        else
            EXPECT_EQ(next, slots[0]) << "n = 5: the most recently returned comes first";
        ring_.fini_frontbuffer();
    }
}

TEST_F(RingTest, PutFreeWakesTheGrabSide) {
    Build(2);
    FrontSlot* slot = ring_.GetFree(0);
    // Clears the event first, so the 1 read below can only come from PutFree.
    ring_.BufferFreed().Set(0);
    ring_.PutFree(slot);
    EXPECT_EQ(ring_.BufferFreed().Value(), 1);
}

TEST_F(RingTest, RealTimeKeepsOnlyTheNewestFilledFrame) {
    Build(4);
    FrontSlot* a = ring_.GetFree(0);
    FrontSlot* b = ring_.GetFree(0);
    FrontSlot* c = ring_.GetFree(0);
    ring_.FrameReady().Set(0);
    ring_.PutFilled(a, true, 1000);
    // With real time on, queueing b sends the waiting a back to the free list, and c does the same
    // to b. One filled slot and three free ones make up the ring of 4.
    ring_.PutFilled(b, true, 1010);
    ring_.PutFilled(c, true, 1020);
    EXPECT_EQ(ring_.FrameReady().Value(), 1);
    EXPECT_EQ(ring_.FilledCount(), 1u);
    EXPECT_EQ(ring_.FreeCount(), 3u);
    EXPECT_EQ(ring_.GetFilled(), c);
    uint32_t total = 0;
    ASSERT_EQ(ring_.get_FrameRate(nullptr, nullptr, &total), S_OK);
    EXPECT_EQ(total, 3u) << "dropped frames were grabbed all the same";
}

TEST_F(RingTest, WithoutRealTimeEveryFrameQueuesOldestFirst) {
    Build(4);
    FrontSlot* a = ring_.GetFree(0);
    FrontSlot* b = ring_.GetFree(0);
    ring_.PutFilled(a, false, 1);
    ring_.PutFilled(b, false, 2);
    EXPECT_EQ(ring_.GetFilled(), a);
    EXPECT_EQ(ring_.GetFilled(), b);
    EXPECT_EQ(ring_.GetFilled(), nullptr);
}

TEST_F(RingTest, RealTimeTakeSkipsToTheSecondOldest) {
    Build(4);
    FrontSlot* a = ring_.GetFree(0);
    FrontSlot* b = ring_.GetFree(0);
    FrontSlot* c = ring_.GetFree(0);
    for (FrontSlot* s : {a, b, c}) ring_.PutFilled(s, false, 5);
    // The oldest frame, a, is dropped and the next one returned. The fourth slot was free all
    // along, so getting a from GetFree before it shows that a went in at the head.
    EXPECT_EQ(ring_.GetFilledRealTime(), b);
    EXPECT_EQ(ring_.GetFree(0), a) << "the skipped frame went to the head of the free list";
    EXPECT_EQ(ring_.GetFilledRealTime(), c) << "with one filled, that one";
    EXPECT_EQ(ring_.GetFilledRealTime(), nullptr);
}

TEST_F(RingTest, ReturnAllFilledCountsAndFreesThem) {
    Build(3);
    for (FrontSlot* s : TakeAll()) ring_.PutFilled(s, false, 9);
    EXPECT_EQ(ring_.ReturnAllFilled(), 3u);
    EXPECT_EQ(ring_.FreeCount(), 3u);
    EXPECT_EQ(ring_.ReturnAllFilled(), 0u);
}

// Allocation that fails from the n-th buffer on.
int g_allocationsLeft = 0;
// An empty buffer stands for a failed allocation. The allocator is handed over as a plain
// function, so its count lives in a global that each test must set before init_frontbuffer.
AlignedBuffer FailingAfter(size_t bytes) {
    if (g_allocationsLeft <= 0) return AlignedBuffer();
    --g_allocationsLeft;
    return AllocateAligned(bytes);
}

TEST_F(RingTest, AFailedAllocationShortensTheRing) {
    ring_.SetAllocator(&FailingAfter);
    ring_.SetFrontendDequeLength(6);
    g_allocationsLeft = 3;
    // Six buffers were asked for and three could be had: the start succeeds with the shorter ring.
    ASSERT_EQ(ring_.init_frontbuffer({1, kSecond, 0}), S_OK);
    EXPECT_EQ(ring_.RingSize(), 3u);
    EXPECT_EQ(ring_.FreeCount(), 3u);
    EXPECT_EQ(TakeAll().size(), 3u);
}

TEST_F(RingTest, FewerThanTwoBuffersFailTheStart) {
    ring_.SetAllocator(&FailingAfter);
    ring_.SetFrontendDequeLength(4);
    for (int available : {0, 1}) {
        g_allocationsLeft = available;
        // A single buffer is given up again and the start fails, since the ring needs at least
        // two.
        EXPECT_EQ(ring_.init_frontbuffer({1, kSecond, 0}), E_OUTOFMEMORY) << available;
        EXPECT_EQ(ring_.RingSize(), 0u);
        EXPECT_EQ(ring_.FreeCount(), 0u) << "nothing is left half built";
    }
    // Exactly two are enough although four were asked for, and the same ring object can start
    // after a failed try.
    g_allocationsLeft = 2;
    EXPECT_EQ(ring_.init_frontbuffer({1, kSecond, 0}), S_OK);
}

TEST_F(RingTest, ARestartRebuildsTheRingForTheNewSize) {
    Build(4);
    FrontSlot* held = ring_.GetFree(0);
    ASSERT_NE(held, nullptr);
    // One slot is still held, yet all four are free afterwards: the ring is built anew, with the
    // length set earlier, and does not wait for the old slot.
    ASSERT_EQ(ring_.init_frontbuffer({0, kFirst, 0}), S_OK);
    EXPECT_EQ(ring_.FreeCount(), 4u);
    EXPECT_EQ(ring_.BufferSize(), (kFirst.height + 1) * kFirst.width + 512);
}

}  // namespace
}  // namespace vandrel
