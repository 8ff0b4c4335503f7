/*
 * Checks that a tone curve is applied in place to the first three samples of each pixel, leaving a
 * fourth sample and the row padding alone, for bytes and for 16-bit samples.
 */
#include "isp/tone/apply_curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

TEST(ApplyCurve, MapsTheFirstThreeSamplesAndLeavesTheRest) {
    uint8_t curve[256];
    for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(255 - i);
    // 3 x 2 pixels of 4 samples, and 3 x 2 of 3 samples (pitch 12 bytes: 9 + 3 padding).
    std::vector<uint8_t> four = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ApplyCurveByte(curve, 3, 2, four.data(), 4);
    for (size_t i = 0; i < four.size(); ++i) {
        const uint8_t original = static_cast<uint8_t>(i % 12 + 1);
        // Index 3 of each group of four keeps its value; the others are inverted, so 1 becomes
        // 254.
        EXPECT_EQ(four[i], i % 4 == 3 ? original : 255 - original) << i;
    }
    std::vector<uint8_t> three(24);
    for (size_t i = 0; i < three.size(); ++i) three[i] = static_cast<uint8_t>(i);
    ApplyCurveByte(curve, 3, 2, three.data(), 3);
    for (size_t i = 0; i < three.size(); ++i) {
        EXPECT_EQ(three[i], i % 12 < 9 ? 255 - i : i) << i;  // padding untouched
    }
}

TEST(ApplyCurve, SixteenBitSamplesAboveTheDepthReadTheLastEntry) {
    std::vector<uint16_t> curve(1024);
    for (int i = 0; i < 1024; ++i) curve[i] = static_cast<uint16_t>(i * 2);
    // One row of 1 pixel x 3 samples, padded to 4 samples.
    std::vector<uint16_t> row = {10, 1023, 60000, 5};
    // Depth 10 means 1024 entries, so 60000 is limited to index 1023 and reads 2046. The 5 is
    // padding and stays.
    ApplyCurveUshort(curve.data(), 10, 1, 1, row.data(), 3);
    EXPECT_EQ(row, (std::vector<uint16_t>{20, 2046, 2046, 5}));
}

}  // namespace
}  // namespace vandrel
