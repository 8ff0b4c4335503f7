// The pull calls of the camera object over its queues: peeking, taking,
// refused bits, the short information forms and the time-out pulls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "delivery_fixture.h"

namespace vandrel::test {
namespace {

class PullOps : public ::testing::Test {
  protected:
    // The camera is built with a pointer to the model, so the model has to be declared first:
    // members are built in order of declaration and destroyed in reverse.
    PullOps() : model(DeliveryModel()), camera(std::make_unique<DeliveryCamera>(&model)) {}
    OrvixcamModelInfo model;
    std::unique_ptr<DeliveryCamera> camera;
};

// A peek fills the information from the older frame, 8 wide with sequence 7, but neither shortens
// the queue nor counts as a pulled image. A host can size its buffer from it and then pull the
// same frame.
TEST_F(PullOps, NullBufferPeeksTheOldestFrameAndLeavesItQueued) {
    camera->QueueFrame(8, 4, 0x11, 7);
    camera->QueueFrame(6, 2, 0x22, 8);
    OrvixcamFrameInfoV2 info{};
    ASSERT_EQ(camera->PullImage(nullptr, 24, 0, &info), S_OK);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.seq, 7u);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 2u);
    EXPECT_EQ(camera->Counters().imagesPulled.load(), 0u);
}

// The buffer moves from the pull queue to the back queue once its pixels are copied out, so one
// frame stays queued and one buffer is free again.
TEST_F(PullOps, APullTakesTheOldestAndReturnsItsBufferToTheBackQueue) {
    camera->QueueFrame(8, 4, 0x11, 7);
    camera->QueueFrame(8, 4, 0x22, 8);
    std::vector<uint8_t> image(RowBytes(8, 24) * 4, 0);
    OrvixcamFrameInfoV2 info{};
    ASSERT_EQ(camera->PullImage(image.data(), 24, 0, &info), S_OK);
    EXPECT_EQ(image[0], 0x11);
    EXPECT_EQ(info.seq, 7u);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 1u);
    EXPECT_EQ(camera->Queues().BackCount(), 1u);
    EXPECT_EQ(camera->Counters().imagesPulled.load(), 1u);
}

// 48 bits belongs to the 16-bit outputs and does not fit this camera's 8-bit one. The check runs
// before the frame is taken, so the host can try again with other bits and lose nothing.
TEST_F(PullOps, RefusedBitsLeaveTheFrameQueued) {
    camera->QueueFrame(8, 4, 0x11);
    std::vector<uint8_t> image(RowBytes(8, 48) * 4);
    EXPECT_EQ(camera->PullImage(image.data(), 48, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 1u);
}

TEST_F(PullOps, BitsZeroDeliversTheFrameInTheOutputDepth) {
    camera->delivery.rgb = kGrey8;
    camera->QueueFrame(8, 4, 0x5A);
    std::vector<uint8_t> image(RowBytes(8, 8) * 4, 0);
    ASSERT_EQ(camera->PullImage(image.data(), 0, 0, nullptr), S_OK);
    EXPECT_EQ(image[0], 0x5A);
    // The last byte belongs to the last pixel of row 3, since 8 grey pixels fill a row of 8 bytes
    // without padding. It shows that the whole frame was copied.
    EXPECT_EQ(image.back(), 0x5A);
}

// Unlike refused bits, a pitch that is too small costs the host the frame: a row needs 24 bytes,
// 10 are offered, and the frame leaves the queue all the same. Its buffer still has to reach the
// back queue, or each such call would drain the pool.
TEST_F(PullOps, ThePitchRuleIsCheckedAfterTheFrameIsTaken) {
    camera->QueueFrame(8, 4, 0x11);
    std::vector<uint8_t> image(RowBytes(8, 24) * 4);
    EXPECT_EQ(camera->PullImage(image.data(), 24, 10, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 0u);
    EXPECT_EQ(camera->Queues().BackCount(), 1u);
}

TEST_F(PullOps, WaitFormsCopyTheFortyByteInformation) {
    camera->QueueFrame(8, 4, 0x11, 9);
    std::vector<uint8_t> image(RowBytes(8, 24) * 4);
    OrvixcamFrameInfoV3 info{};
    ASSERT_EQ(camera->WaitImageV3(0, image.data(), 24, 0, &info), S_OK);
    EXPECT_EQ(info.seq, 9u);
    EXPECT_EQ(info.expotime, 1234u);
}

// A time-out of zero is a plain pull with no wait, so an empty queue answers E_PENDING and not
// RPC_E_TIMEOUT.
TEST_F(PullOps, TimeOutZeroOnAnEmptyQueueIsPendingAtOnce) {
    std::vector<uint8_t> image(64);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->PullImageWithTimeout(0, image.data(), 24, 0, nullptr), E_PENDING);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(20));
}

TEST_F(PullOps, ATimedPullGivesUpAfterTheTimeOut) {
    std::vector<uint8_t> image(64);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->PullImageWithTimeout(100, image.data(), 24, 0, nullptr), RPC_E_TIMEOUT);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    // The lower bound tolerates a wake-up up to a millisecond early; the upper one is loose so
    // that a busy machine does not fail the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(99));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    OrvixcamFrameInfoV3 info{};
    EXPECT_EQ(camera->WaitStillImageV3(20, image.data(), 24, 0, &info), RPC_E_TIMEOUT);
}

TEST_F(PullOps, ATimedPullReturnsAFrameQueuedWhileItWaits) {
    std::vector<uint8_t> image(RowBytes(8, 24) * 4);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        camera->QueueFrame(8, 4, 0x33);
    });
    OrvixcamFrameInfo info{};
    // This has to stay an EXPECT: a failed ASSERT would return before the join, and destroying a
    // thread that is still joinable ends the whole program.
    EXPECT_EQ(camera->PullImageWithTimeout(2000, image.data(), 24, 0, &info), S_OK);
    producer.join();
    EXPECT_EQ(image[0], 0x33);
    EXPECT_EQ(info.width, 8u);
}

TEST_F(PullOps, AStillInASpareBufferGoesBackToTheSpareStack) {
    FrameQueueEntry still;
    still.buffer = AllocateAligned(RowBytes(4, 24) * 2);
    std::memset(still.buffer.get(), 0x44, RowBytes(4, 24) * 2);
    still.info.width = 4;
    still.info.height = 2;
    // This mark decides where the buffer goes after the pull: to the spare stack and not to the
    // back queue, as the two counts below show.
    still.spare = 1;
    camera->Queues().PushStill(std::move(still));
    std::vector<uint8_t> image(RowBytes(4, 24) * 2);
    OrvixcamFrameInfoV2 info{};
    ASSERT_EQ(camera->PullStillImage(image.data(), 24, 0, &info), S_OK);
    EXPECT_EQ(image[0], 0x44);
    EXPECT_EQ(camera->Queues().SpareCount(), 1u);
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
    EXPECT_EQ(camera->Counters().stillsPulled.load(), 1u);
    // The only still is gone, and a pull without a time-out does not wait for another.
    EXPECT_EQ(camera->PullStillImage(image.data(), 24, 0, &info), E_PENDING);
}

// 48 bits would be refused for a processed frame of this camera, but a raw still is copied as it
// is: 4 by 2 pixels of 2 bytes make 16 bytes, and byte 15 is the last of them.
TEST_F(PullOps, RawStillsAreCopiedWithoutTheBitCheck) {
    FrameQueueEntry still;
    still.buffer = AllocateAligned(4 * 2 * 2);
    std::memset(still.buffer.get(), 0x66, 16);
    still.info.width = 4;
    still.info.height = 2;
    still.raw = 1;
    still.pixelFormat = kFormatRaw12;
    camera->Queues().PushStill(std::move(still));
    std::vector<uint8_t> image(16, 0);
    ASSERT_EQ(camera->PullStillImage(image.data(), 48, 0, nullptr), S_OK);
    EXPECT_EQ(image[15], 0x66);
}

}  // namespace
}  // namespace vandrel::test
