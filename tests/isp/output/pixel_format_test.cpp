/*
 * Checks the conversions between packed camera formats and plain samples: YUY2 to RGB with its
 * lookup tables, cropping, 12-bit raw unpacking, and a colour difference formula. Cropping and
 * unpacking work in place on a frame with extra bytes behind it, so their tests follow both the
 * pixels and those bytes to the new end of the frame. Where vector tiers exist, they must match
 * the plain tier or a reference worked out in the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "isp/isp_test_support.h"
#include "isp/output/copy_roi_rows.h"
#include "isp/output/gmcy_to_rgb.h"
#include "isp/output/unpack_raw12.h"
#include "isp/output/yuv_tables.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel {
namespace {

using isp_test::AvailableTiers;
using isp_test::RandomSamples;

TEST(YuvTables, EntriesAreTruncatedSinglePrecisionProducts) {
    const YuvTables& t = GetYuvTables();
    EXPECT_EQ(t.redFromV[0], -204);
    EXPECT_EQ(t.luma[235], 254);
    // Low luma values give negative entries, so the sums built from this table have to be clamped
    // at 0.
    EXPECT_EQ(t.luma[0], -18);
    EXPECT_EQ(t.greenFromV[200], 58);
    EXPECT_EQ(t.redFromV[200], 114);
    EXPECT_EQ(t.greenFromU[0], -50);
}

// Runs one tier on its own copy of the input. Four input bytes make two pixels, or 6 output bytes,
// so the size counts whole pairs: 3 x 3 gives 4 pairs, 24 bytes. The 4 bytes of 0xEE behind them
// reveal a write past the end, because callers compare the whole vector.
std::vector<uint8_t> Convert(SimdTier tier, std::vector<uint8_t> yuy2, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * h / 2 * 6 + 4, 0xEE);
    Yuy2ToRgbTier(tier, yuy2.data(), out.data(), w, h);
    return out;
}

TEST(Yuy2ToRgb, KnownGroups) {
    // (U, Y0, V, Y1) -> B, G, R of each pixel.
    struct Case {
        uint8_t u, y, v;
        uint8_t b, g, r;
    } cases[] = {
        {128, 16, 128, 0, 0, 0},       {128, 235, 128, 254, 254, 254},
        {128, 128, 200, 130, 72, 244}, {255, 255, 255, 255, 126, 255},
        {0, 0, 0, 0, 136, 0},
    };
    // The table entries explain the cases. Y = 128, V = 200 has luma 130, so red is 130 + 114 =
    // 244 and green 130 - 58 = 72. For U = Y = V = 0 red is -18 - 204, clamped to 0, while green
    // gains from both subtracted negative entries and reaches 136.
    for (const Case& c : cases) {
        for (SimdTier tier : AvailableTiers(true)) {
            // Sixteen identical groups reach the vector loop as well as the tail.
            std::vector<uint8_t> in;
            for (int g = 0; g < 17; ++g) in.insert(in.end(), {c.u, c.y, c.v, c.y});
            const auto out = Convert(tier, in, 34, 1);
            for (int p = 0; p < 34; ++p) {
                ASSERT_EQ(out[3 * p], c.b) << p;
                ASSERT_EQ(out[3 * p + 1], c.g) << p;
                ASSERT_EQ(out[3 * p + 2], c.r) << p;
            }
            // 17 groups make 34 pixels, or 102 bytes; byte 102 is the first one behind them.
            EXPECT_EQ(out[34 * 3], 0xEE);
        }
    }
}

TEST(Yuy2ToRgb, EveryTierEqualsThePlainFormOnOddSizes) {
    const int sizes[][2] = {{1, 1}, {3, 3}, {15, 1}, {17, 3}, {33, 7}, {641, 5}};
    uint32_t seed = 9;
    for (auto [w, h] : sizes) {
        // With an odd pixel count the last group is only half inside the frame. The 2 bytes added
        // complete it: 1 x 1 gives 4 bytes.
        const auto in = RandomSamples<uint8_t>(size_t(w) * h * 2 + 2, 255, seed++);
        const auto plain = Convert(SimdTier::Plain, in, w, h);
        for (SimdTier tier : AvailableTiers(true)) EXPECT_EQ(Convert(tier, in, w, h), plain);
    }
}

TEST(CopyRoiRows, CropsInPlaceAndKeepsTheExtraBytes) {
    // 4 x 3 frame of 2-byte pixels, 3 extra bytes, crop 2 x 2 at (1, 1).
    std::vector<uint8_t> buf(4 * 3 * 2 + 3);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i);
    // Rows are 8 bytes without padding, so the crop starts at byte 8 + 2 = 10 and its second row
    // at 18. The extra bytes at 24 to 26 close up behind the 8 cropped bytes.
    ASSERT_EQ(CopyRoiRows(buf.data(), buf.size(), 4, 3, {1, 1, 2, 2}, 2, 3), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 11),
              (std::vector<uint8_t>{10, 11, 12, 13, 18, 19, 20, 21, 24, 25, 26}));

    // Origin and full width: rows stay, only the extra bytes move.
    std::vector<uint8_t> same(4 * 3 + 2);
    for (size_t i = 0; i < same.size(); ++i) same[i] = static_cast<uint8_t>(i);
    // The frame shrinks from 12 to 8 bytes, so the extra bytes 12 and 13 move to offset 8.
    ASSERT_EQ(CopyRoiRows(same.data(), same.size(), 4, 3, {0, 0, 4, 2}, 1, 2), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(same.begin(), same.begin() + 10),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 12, 13}));
}

TEST(CopyRoiRows, RefusesCropsOutsideTheFrameAndShortBuffers) {
    std::vector<uint8_t> buf(4 * 3 + 2, 0x11);
    const auto before = buf;
    // In order: past the right edge, past the bottom, negative origin, no height, negative height,
    // and an x so large that x + width does not fit a 32-bit int, which must not slip through as a
    // negative sum.
    const CropRect bad[] = {{3, 0, 2, 1}, {0, 2, 1, 2},  {-1, 0, 1, 1},
                            {0, 0, 0, 1}, {0, 0, 1, -1}, {0x7FFFFFFF, 0, 2, 1}};
    for (const CropRect& c : bad) {
        EXPECT_EQ(CopyRoiRows(buf.data(), buf.size(), 4, 3, c, 1, 2), E_INVALIDARG);
    }
    // The frame and its extra bytes need 14 bytes; 13 are refused.
    EXPECT_EQ(CopyRoiRows(buf.data(), buf.size() - 1, 4, 3, {0, 0, 1, 1}, 1, 2), E_INVALIDARG);
    EXPECT_EQ(CopyRoiRows(buf.data(), buf.size(), 4, 3, {0, 0, 1, 1}, 0, 2), E_INVALIDARG);
    // A refused call must leave the buffer as it was, so the checks have to come before the first
    // move.
    EXPECT_EQ(buf, before);
}

TEST(UnpackRaw12, UnpacksInPlaceAndMovesTheExtraBytes) {
    // 2 x 3 frame: 9 packed bytes (16 with rounding), 2 extra bytes behind them.
    const int w = 2, h = 3;
    std::vector<uint8_t> buf(UnpackRaw12BufferBytes(w, h, 2), 0);
    const uint8_t packed[9] = {0x34, 0x12, 0xAB, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    std::memcpy(buf.data(), packed, 9);
    buf[16] = 0x77;
    buf[17] = 0x88;
    // Each 3 bytes become two samples: the low half of the middle byte tops the first, its high
    // half starts the second. 34 12 AB gives 0x234 and 0xAB1. The extra bytes move from 16 to 12,
    // right behind 6 samples of 2 bytes.
    ASSERT_EQ(UnpackRaw12(buf.data(), buf.size(), 2, w, h, false), S_OK);
    uint16_t samples[6];
    std::memcpy(samples, buf.data(), 12);
    EXPECT_EQ(samples[0], 0x234);
    EXPECT_EQ(samples[1], 0xAB1);
    EXPECT_EQ(samples[2], 1);
    EXPECT_EQ(samples[3], 0);
    EXPECT_EQ(samples[4], 0xFFF);
    EXPECT_EQ(samples[5], 0xFFF);
    EXPECT_EQ(buf[12], 0x77);
    EXPECT_EQ(buf[13], 0x88);
}

// Unpacking in place grows 3 bytes to 4: pair 0 ends on byte 3, where pair 1 is still packed, so a
// careless front-to-back pass would destroy its own input. The reference is therefore computed
// from a separate packed copy.
TEST(UnpackRaw12, EveryTierMatchesAnOutOfPlaceUnpacking) {
    // Odd pair counts and widths around the vector step, extra bytes behind.
    const int sizes[][2] = {{2, 1}, {8, 1}, {10, 3}, {16, 4}, {18, 5}, {642, 7}};
    uint32_t seed = 21;
    for (auto [w, h] : sizes) {
        const size_t packedBytes = size_t(w) * h * 3 / 2;
        const size_t packedRounded = (packedBytes + 15) / 16 * 16;
        const auto packed = RandomSamples<uint8_t>(packedBytes, 255, seed++);
        for (SimdTier tier : AvailableTiers(true)) {
            // The buffer must fit both states: for 2 x 1 the packed side is larger, 16 + 5 bytes
            // against 4 + 5.
            std::vector<uint8_t> buf(UnpackRaw12BufferBytes(w, h, 5));
            std::memcpy(buf.data(), packed.data(), packedBytes);
            std::memcpy(buf.data() + packedRounded, "extra", 5);
            ASSERT_EQ(UnpackRaw12Tier(tier, buf.data(), buf.size(), 5, w, h), S_OK);
            for (size_t pair = 0; pair < size_t(w) * h / 2; ++pair) {
                const uint8_t* p = &packed[3 * pair];
                uint16_t s[2];
                std::memcpy(s, &buf[4 * pair], 4);
                // The shift binds tighter than the or, so the low half of p[1] lands in bits 8 to
                // 11.
                ASSERT_EQ(s[0], p[0] | (p[1] & 0x0F) << 8)
                    << isp_test::TierName(tier) << " " << pair;
                ASSERT_EQ(s[1], p[1] >> 4 | p[2] << 4) << isp_test::TierName(tier) << " " << pair;
            }
            EXPECT_EQ(std::memcmp(buf.data() + size_t(w) * h * 2, "extra", 5), 0);
        }
    }
}

TEST(UnpackRaw12, RefusesOddWidthsAndShortBuffers) {
    std::vector<uint8_t> buf(64, 0x5A);
    const auto before = buf;
    EXPECT_EQ(UnpackRaw12(buf.data(), buf.size(), 0, 3, 2, true), E_INVALIDARG);
    EXPECT_EQ(UnpackRaw12(buf.data(), buf.size(), 0, 0, 2, true), E_INVALIDARG);
    // 4 x 8 unpacks to 64 bytes: no room for 1 extra byte.
    EXPECT_EQ(UnpackRaw12(buf.data(), buf.size(), 1, 4, 8, true), E_INVALIDARG);
    EXPECT_EQ(UnpackRaw12(buf.data(), buf.size() - 1, 0, 4, 8, true), E_INVALIDARG);
    EXPECT_EQ(buf, before);
    // With no extra bytes 4 x 8 fills the 64 bytes exactly, so the limit itself is accepted.
    EXPECT_EQ(UnpackRaw12(buf.data(), buf.size(), 0, 4, 8, true), S_OK);
}

TEST(GmcyToRgb, ExamplesAndClamping) {
    int32_t r, g, b;
    // The last argument is the depth that sets the upper limit, 4095 for 12 and 255 for 8. With
    // the other two inputs at 0, green is twice the first one, so 200 at depth 8 gives 400 and is
    // clamped to 255.
    GmcyToRgb(100, -1, -1, &r, &g, &b, 12);
    EXPECT_EQ(r, 97);
    EXPECT_EQ(g, 200);
    EXPECT_EQ(b, 103);
    GmcyToRgb(2500, 0, 0, &r, &g, &b, 12);  // green 5000 -> 4095
    EXPECT_EQ(g, 4095);
    GmcyToRgb(0, 10, 0, &r, &g, &b, 8);  // green -10 -> 0
    EXPECT_EQ(g, 0);
    EXPECT_EQ(r, 20);
    GmcyToRgb(200, 0, 0, &r, &g, &b, 8);
    EXPECT_EQ(g, 255);
}

}  // namespace
}  // namespace vandrel
