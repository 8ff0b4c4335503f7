/*
 * Checks the correction of fixed pattern noise by signed offsets. The Calc and Build functions
 * turn per-pixel sums over N frames into each pixel's distance from a mean, taken per colour
 * channel or over the whole monochrome frame; the Apply functions subtract it again. A positive
 * offset therefore darkens a pixel, and results are limited to the sample range.
 */
#include "isp/correct/fixed_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

TEST(FixedPattern, OffsetsAreDifferencesFromTheChannelMean) {
    // 4 x 2 RGGB over N = 2 frames. Red pixels (0,0), (2,0): sums 20, 23 (mean
    // 10.75 per frame); greens (1,0), (3,0), (0,1), (2,1): 40, 41, 44, 49 (mean
    // 21.75); blues (1,1), (3,1): 60, 66 (mean 31.5).
    const std::vector<uint32_t> sums = {20, 40, 23, 41, 44, 60, 49, 66};
    std::vector<int32_t> offsets;
    ASSERT_TRUE(CalcFpncRaw(sums.data(), 4, 2, kRggb, 2, offsets));
    // Per frame minus the mean, truncated toward zero: 10 - 10.75 -> 0, 20 - 21.75 -> -1,
    // 11.5 - 10.75 -> 0, 20.5 - 21.75 -> -1, 22 - 21.75 -> 0, 30 - 31.5 -> -1,
    // 24.5 - 21.75 -> 2, 33 - 31.5 -> 1.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, -1, 0, -1, 0, -1, 2, 1}));
}

// Both blue sums are 0 at first, which refuses the build. Setting one of them to 1 lights the
// channel, so the second refusal comes from the frame count of 0 alone. The old table keeps its
// size and content both times.
TEST(FixedPattern, DarkChannelOrNoFramesBuildNothing) {
    std::vector<uint32_t> sums = {20, 40, 23, 41, 44, 0, 49, 0};
    std::vector<int32_t> offsets = {5};
    EXPECT_FALSE(CalcFpncRaw(sums.data(), 4, 2, kRggb, 2, offsets));
    sums[5] = 1;
    EXPECT_FALSE(CalcFpncRaw(sums.data(), 4, 2, kRggb, 0, offsets));
    EXPECT_EQ(offsets, std::vector<int32_t>{5});
}

TEST(FixedPattern, ApplyClampsToTheDepth) {
    std::vector<uint16_t> frame = {100, 100, 4090, 0};
    const std::vector<int32_t> offsets = {3, 200, -10, -5};
    ApplyFpncUshort(4, 1, frame.data(), offsets.data(), 12);
    EXPECT_EQ(frame, (std::vector<uint16_t>{97, 0, 4095, 5}));
    std::vector<uint8_t> bytes = {250, 1};
    // Starts at the third offset, so the bytes get -10 and -5: 250 + 10 = 260 is limited to 255,
    // and 1 + 5 = 6.
    ApplyFpncByte(2, 1, bytes.data(), offsets.data() + 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 6}));
}

TEST(FixedPattern, MonochromeOffsetsFromTheFrameMean) {
    // N = 2, S = 160 over P = 4: the frame's mean is 20 a frame.
    const std::vector<uint32_t> sums = {40, 35, 45, 40};
    std::vector<int32_t> offsets(4, 9);
    ASSERT_TRUE(BuildFpncMono(sums.data(), 2, 2, 2, offsets.data()));
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, -2, 2, 0})) << "17.5 - 20 and 22.5 - 20 truncated";
    const std::vector<uint32_t> dark(4, 0);
    EXPECT_FALSE(BuildFpncMono(dark.data(), 2, 2, 2, offsets.data()));
    EXPECT_FALSE(BuildFpncMono(sums.data(), 2, 2, 0, offsets.data()));
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, -2, 2, 0}));
}

TEST(FixedPattern, ThreeChannelPlanesInBothOrders) {
    // 2 x 1 pixels, one frame: position sums (10, 20, 30) and (14, 20, 40).
    const std::vector<uint32_t> sums = {10, 20, 30, 14, 20, 40};
    FixedPatternPlanes rgb, bgr;
    ASSERT_TRUE(CalcFpncRgb(sums.data(), 2, 1, 1, rgb));
    ASSERT_TRUE(CalcFpncRgbBgr(sums.data(), 2, 1, 1, bgr));
    EXPECT_EQ(rgb.red, (std::vector<int32_t>{-2, 2}));
    EXPECT_EQ(rgb.green, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(rgb.blue, (std::vector<int32_t>{-5, 5}));
    EXPECT_EQ(bgr.red, rgb.blue);
    EXPECT_EQ(bgr.blue, rgb.red);

    std::vector<uint8_t> buffer = {10, 20, 30, 14, 20, 40, 0, 0};  // 3 samples, row of 8 bytes
    ApplyFpncRgbByte(2, 1, buffer.data(), 3, rgb);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{12, 20, 35, 12, 20, 35, 0, 0}));
    // The same offsets are subtracted a second time through the BGR twin, whose position 0 takes
    // the blue plane {-2, 2}: 12 becomes 14 in the first pixel and 10 in the second. The two
    // padding bytes of the row stay 0.
    ApplyFpncRgbByteBgr(2, 1, buffer.data(), 3, bgr);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{14, 20, 40, 10, 20, 30, 0, 0}));

    const std::vector<uint32_t> noBlue = {10, 20, 0, 14, 20, 0};
    EXPECT_FALSE(CalcFpncRgb(noBlue.data(), 2, 1, 1, rgb));
}

}  // namespace
}  // namespace vandrel
