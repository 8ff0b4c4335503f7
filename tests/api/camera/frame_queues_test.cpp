/*
 * Checks the buffer sizes and the queues that pass frame buffers between a pipeline and its
 * consumers. A back buffer is taken, filled, queued for pulling or as a still, and then returned
 * to be taken again, while spare buffers are kept on a separate stack. The counts of each queue
 * show that a buffer is in one place at a time. Taking a back buffer blocks while none is free and
 * the state is running, so two tests run the taker on a thread of its own.
 */
#include "api/camera/frame_queues.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "api/camera/base_impl.h"

namespace vandrel {
namespace {

TEST(FrameQueueSizes, RowsArePaddedToFourBytesAndBuffersFitARotatedImage) {
    // 1001 pixels of 24 bits are 3003 bytes, padded to 3004; 5 pixels of 48 bits are 30 bytes,
    // padded to 32.
    EXPECT_EQ(RowBytes(1001, 24), 3004u);
    EXPECT_EQ(RowBytes(1000, 24), 3000u);
    EXPECT_EQ(RowBytes(3, 8), 4u);
    EXPECT_EQ(RowBytes(5, 48), 32u);
    const uint32_t bits[] = {24, 48, 32, 8, 16, 64};
    for (uint32_t rgb = 0; rgb < 6; ++rgb) EXPECT_EQ(OutputBitsOfRgb(rgb), bits[rgb]);
    // An index past the table gives 0 instead of a depth.
    EXPECT_EQ(OutputBitsOfRgb(6), 0u);
    // 1001 x 3 at 8 bits: 1004 x 3 as it is, 4 x 1001 rotated.
    EXPECT_EQ(BackBufferSize({1001, 3}, 8), 4u * 1001u);
    EXPECT_EQ(BackBufferSize({1000, 600}, 24), 3000u * 600u);
    // Eight bytes per pixel give 40000 bytes, more than the 300 x 50 = 15000 of the 24-bit image.
    EXPECT_EQ(SpareBufferSize({100, 50}, 24), 8u * 100u * 50u) << "raw room wins";
    EXPECT_EQ(SpareBufferSize({100, 50}, 64), 800u * 50u);
}

class QueuesTest : public ::testing::Test {
  protected:
    // Blocks for good if no back buffer is free while the state is running, so a test must not
    // take more frames than it allocated.
    FrameQueueEntry Frame(uint32_t seq) {
        FrameQueueEntry e = queues_.GetBackBuffer(state_, kStateRunning, waits_);
        e.info.seq = seq;
        e.info.width = 8;
        e.pixelFormat = 2;
        return e;
    }

    FrameQueues queues_;
    std::atomic<int> state_{kStateRunning};
    std::atomic<uint32_t> waits_{0};
};

TEST_F(QueuesTest, BackBufferIsTheMostRecentlyReturnedWithItsInformationCleared) {
    queues_.AllocateBackBuffers(3, 4096);
    FrameQueueEntry a = Frame(1);
    FrameQueueEntry b = Frame(2);
    ASSERT_TRUE(a.buffer && b.buffer);
    uint8_t* returned = a.buffer.get();
    // The third buffer is still free at this point, so getting this one back shows that the last
    // returned is taken first.
    queues_.ReturnBack(std::move(a));
    FrameQueueEntry again = queues_.GetBackBuffer(state_, kStateRunning, waits_);
    EXPECT_EQ(again.buffer.get(), returned);
    EXPECT_EQ(again.info.seq, 0u);
    EXPECT_EQ(again.info.width, 0u);
    EXPECT_EQ(again.pixelFormat, 2) << "the trailing bytes stay as taken";
    EXPECT_EQ(waits_.load(), 0u);
}

TEST_F(QueuesTest, AWaitingPipelineLeavesWithAnEmptyEntryWhenStopped) {
    queues_.AllocateBackBuffers(1, 64);
    FrameQueueEntry only = Frame(1);
    FrameQueueEntry got;
    std::thread pipeline([&] { got = queues_.GetBackBuffer(state_, kStateRunning, waits_); });
    while (waits_.load() == 0) std::this_thread::yield();
    // The state must change before the wake-up. A thread woken while the state is still running
    // would find no buffer and wait again.
    state_ = kStateStopped;
    queues_.NotifyBack();
    pipeline.join();
    EXPECT_FALSE(got.buffer);
    EXPECT_GE(waits_.load(), 1u);
}

TEST_F(QueuesTest, AReturnedBufferWakesTheWaitingPipeline) {
    queues_.AllocateBackBuffers(1, 64);
    FrameQueueEntry only = Frame(1);
    uint8_t* expected = only.buffer.get();
    FrameQueueEntry got;
    std::thread pipeline([&] { got = queues_.GetBackBuffer(state_, kStateRunning, waits_); });
    while (waits_.load() == 0) std::this_thread::yield();
    // The waiting count has shown that the thread found no buffer, so this return is what ends its
    // wait.
    queues_.ReturnBack(std::move(only));
    pipeline.join();
    EXPECT_EQ(got.buffer.get(), expected);
}

TEST_F(QueuesTest, KeepNewestOnlyLeavesOneFrameAndReturnsTheOthers) {
    queues_.AllocateBackBuffers(3, 64);
    EXPECT_EQ(queues_.PushPull(Frame(1), true), 0u);
    // The result is the number of older frames dropped: frame 1 goes back to the free buffers,
    // which leaves 2 of the 3 free.
    EXPECT_EQ(queues_.PushPull(Frame(2), true), 1u);
    EXPECT_EQ(queues_.QueuedCount(FrameQueues::Queue::kPull), 1u);
    EXPECT_EQ(queues_.BackCount(), 2u);
    OrvixcamFrameInfo info{};
    ASSERT_TRUE(queues_.PeekOldest(FrameQueues::Queue::kPull, info));
    EXPECT_EQ(info.seq, 2u);

    EXPECT_EQ(queues_.PushPull(Frame(3), false), 0u);
    EXPECT_EQ(queues_.QueuedCount(FrameQueues::Queue::kPull), 2u) << "zero queues every frame";
    EXPECT_EQ(queues_.TakeOldest(FrameQueues::Queue::kPull).info.seq, 2u);
    EXPECT_EQ(queues_.TakeOldest(FrameQueues::Queue::kPull).info.seq, 3u);
    // An empty queue yields an entry without a buffer and does not wait, unlike taking a back
    // buffer.
    EXPECT_FALSE(queues_.TakeOldest(FrameQueues::Queue::kPull).buffer);
    EXPECT_FALSE(queues_.PeekOldest(FrameQueues::Queue::kPull, info));
}

TEST_F(QueuesTest, SpareBuffersAreAStackAndFreshOnesAreZeroFilled) {
    AlignedBuffer first = queues_.GetSpareBuffer(1 << 16);
    ASSERT_TRUE(first);
    for (size_t i = 0; i < (1 << 16); i += 4093) EXPECT_EQ(first[i], 0) << i;
    AlignedBuffer second = queues_.GetSpareBuffer(1 << 16);
    uint8_t* a = first.get();
    uint8_t* b = second.get();
    queues_.PutSpareBuffer(std::move(first));
    queues_.PutSpareBuffer(std::move(second));
    // An empty buffer is ignored, so it can never be handed out later as if it held memory.
    queues_.PutSpareBuffer(AlignedBuffer());
    EXPECT_EQ(queues_.SpareCount(), 2u);
    // Asking for 16 bytes gets the larger buffer from the top of the stack; nothing new is
    // allocated while one is kept.
    EXPECT_EQ(queues_.GetSpareBuffer(16).get(), b);
    EXPECT_EQ(queues_.GetSpareBuffer(16).get(), a);
}

TEST_F(QueuesTest, PulledStillsGoBackWhereTheirBufferCameFrom) {
    queues_.AllocateBackBuffers(1, 64);
    FrameQueueEntry fromBack = Frame(1);
    FrameQueueEntry fromSpare;
    fromSpare.buffer = queues_.GetSpareBuffer(64);
    // This mark alone decides where a recycled still goes: set, the buffer joins the spares,
    // otherwise the back buffers.
    fromSpare.spare = 1;
    queues_.PushStill(std::move(fromBack));
    queues_.PushStill(std::move(fromSpare));
    queues_.RecycleStill(queues_.TakeOldest(FrameQueues::Queue::kStill));
    queues_.RecycleStill(queues_.TakeOldest(FrameQueues::Queue::kStill));
    EXPECT_EQ(queues_.BackCount(), 1u);
    EXPECT_EQ(queues_.SpareCount(), 1u);
}

TEST_F(QueuesTest, ARestartRecyclesQueuedFramesAndFreesSpareStills) {
    queues_.AllocateBackBuffers(3, 64);
    queues_.PushPull(Frame(1), false);
    queues_.PushPull(Frame(2), false);
    queues_.PushStill(Frame(3));
    FrameQueueEntry spareStill;
    spareStill.buffer = queues_.GetSpareBuffer(64);
    spareStill.spare = 1;
    queues_.PushStill(std::move(spareStill));
    ASSERT_EQ(queues_.BackCount(), 0u);
    // The three back buffers return from both queues, but the spare still is freed and not kept,
    // so the spare count stays 0.
    queues_.RecycleAtRestart();
    EXPECT_EQ(queues_.BackCount(), 3u);
    EXPECT_EQ(queues_.QueuedCount(FrameQueues::Queue::kPull), 0u);
    EXPECT_EQ(queues_.QueuedCount(FrameQueues::Queue::kStill), 0u);
    EXPECT_EQ(queues_.SpareCount(), 0u);
    queues_.FreeAll();
    EXPECT_EQ(queues_.BackCount(), 0u);
}

}  // namespace
}  // namespace vandrel
