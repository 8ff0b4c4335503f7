// One frame's preparation and hand-out: the region crop and its pair (also
// flipped), raw output of a region, binning, and RAW12PACK unpacking before
// the defect correction.
#include <gtest/gtest.h>

#include "delivery_fixture.h"

namespace vandrel::test {
namespace {

// Puts one hand-filled slot through DeliverToPull and checks what leaves it. The fixture takes the
// slot from the camera's front buffer, fills it with bytes counting up from 0, and returns it at
// the end. A test then sets a region, format or binning factor on the slot, and compares the entry
// taken from the pull queue, or the values noted in camera->delivery, with figures worked out from
// the 8 x 6 frame.
constexpr uint32_t kW = 8, kH = 6;

class DeliverFrameTest : public ::testing::Test {
  protected:
    DeliverFrameTest()
        : model(MakeModel("ModelF", kCameraFlags, 1, 0, {{kW, kH}})),
          camera(std::make_unique<DeliveryCamera>(&model)) {
        RingStart start;
        start.resolution = {kW, kH};
        EXPECT_EQ(camera->init_frontbuffer(start), S_OK);
        slot = camera->GetFree(0x01);
        EXPECT_NE(slot, nullptr);
        // Pixel (x, y) holds y * 8 + x, from 0 to 47 without wrapping, so an output byte tells
        // which source pixel it came from.
        for (uint32_t i = 0; i < kW * kH; ++i) slot->data[i] = static_cast<uint8_t>(i);
        slot->pixelFormat = kFormatRaw8;
        slot->info.seq = 5;
    }
    ~DeliverFrameTest() override { camera->PutFree(slot); }
    // The frame the pull queue received.
    FrameQueueEntry Pulled() { return camera->Queues().TakeOldest(FrameQueues::Queue::kPull); }

    // Declared before the camera, which is built from its address, so it is also destroyed after
    // it.
    OrvixcamModelInfo model;
    std::unique_ptr<DeliveryCamera> camera;
    FrontSlot* slot = nullptr;
};

TEST_F(DeliverFrameTest, AProcessedRegionIsCroppedAndItsPairHandedOn) {
    slot->roiPresent = 1;
    // Left, top, right, bottom, with the last two exclusive: 6 - 2 = 4 columns and 4 - 1 = 3 rows.
    slot->roi = {2, 1, 6, 4};
    ASSERT_TRUE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->delivery.lastWidth, 4u);
    EXPECT_EQ(camera->delivery.lastHeight, 3u);
    EXPECT_TRUE(camera->delivery.lastRegion);
    EXPECT_EQ(std::vector<int32_t>(camera->delivery.lastPair, camera->delivery.lastPair + 4),
              (std::vector<int32_t>{2, 1, 6, 4}));
    const FrameQueueEntry entry = Pulled();
    ASSERT_TRUE(entry.buffer);
    EXPECT_EQ(entry.info.width, 4u);
    EXPECT_EQ(entry.info.height, 3u);
    EXPECT_EQ(entry.info.seq, 5u);
    const auto* out = static_cast<const uint8_t*>(entry.buffer.get());
    // Rows are spaced for 24 bits, but the check reads one byte per pixel at the start of a row.
    // At y = 1, x = 0 it expects 2 * 8 + 2 = 18.
    const uint64_t row = RowBytes(4, 24);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * row + x], (y + 1) * kW + x + 2) << x << ", " << y;
}

TEST_F(DeliverFrameTest, AFlippedOutputMirrorsTheRegionPair) {
    camera->delivery.upsideDown = true;
    slot->roiPresent = 1;
    slot->roi = {2, 1, 6, 4};
    ASSERT_TRUE(camera->DeliverToPull(*slot, 4096));
    // Only top and bottom change: in 6 rows, 1 to 4 becomes 6 - 4 = 2 to 6 - 1 = 5.
    EXPECT_EQ(std::vector<int32_t>(camera->delivery.lastPair, camera->delivery.lastPair + 4),
              (std::vector<int32_t>{2, 2, 6, 5}));
}

TEST_F(DeliverFrameTest, RawOutputOfARegionCopiesItFromTheTransferredArea) {
    camera->SetRawOption(true);
    slot->roiPresent = 1;
    slot->roi = {2, 1, 6, 4};
    ASSERT_TRUE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->delivery.processCalls.load(), 0);
    const FrameQueueEntry entry = Pulled();
    const auto* out = static_cast<const uint8_t*>(entry.buffer.get());
    // Raw rows follow each other without padding, hence a step of 4 bytes.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(out[y * 4 + x], (y + 1) * kW + x + 2);
}

TEST_F(DeliverFrameTest, ARegionBeyondTheFrameIsNotHandedOn) {
    slot->roiPresent = 1;
    // The right edge 12 lies past the width of 8; the processed and the raw path both have to
    // refuse it.
    slot->roi = {4, 1, 12, 4};
    EXPECT_FALSE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->delivery.processCalls.load(), 0);
    camera->SetRawOption(true);
    EXPECT_FALSE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 0u);
}

TEST_F(DeliverFrameTest, RawOutputLargerThanTheBufferIsNotWritten) {
    camera->SetRawOption(true);
    EXPECT_FALSE(camera->DeliverToPull(*slot, kW * kH - 1));
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 0u);
}

TEST_F(DeliverFrameTest, BinningHalvesTheSizeToEvenNumbers) {
    slot->binFactor = 2;
    ASSERT_TRUE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->delivery.lastWidth, 4u);
    EXPECT_EQ(camera->delivery.lastHeight, 2u);  // 6 / 2 = 3, down to even
}

TEST_F(DeliverFrameTest, PackedTwelveBitFramesAreUnpackedBeforeTheDefectCorrection) {
    slot->pixelFormat = kFormatRaw12Pack;
    // Two pixels 0x123 and 0x456 packed as 0x23, 0x61, 0x45.
    for (uint32_t i = 0; i < kW * kH / 2; ++i) {
        // The middle byte is shared: its low digit 1 tops 0x23 to give 0x123, its high digit 6
        // ends 0x45 to give 0x456.
        slot->data[i * 3] = 0x23;
        slot->data[i * 3 + 1] = 0x61;
        slot->data[i * 3 + 2] = 0x45;
    }
    camera->delivery.rawBytes = 2;
    ASSERT_TRUE(camera->DeliverToPull(*slot, 4096));
    EXPECT_EQ(camera->delivery.defectCalls, 1);
    // Unpacking happens in the slot itself, where the 48 pixels grow from 72 bytes to 96.
    const auto* samples = reinterpret_cast<const uint16_t*>(slot->data);
    EXPECT_EQ(samples[0], 0x123);
    EXPECT_EQ(samples[1], 0x456);
    EXPECT_EQ(samples[kW * kH - 1], 0x456);
}

}  // namespace
}  // namespace vandrel::test
