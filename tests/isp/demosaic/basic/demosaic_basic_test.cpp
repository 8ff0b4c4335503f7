/*
 * Checks the conversion of Bayer frames to three or four channels against a second, slower
 * implementation. Oracle holds the frame settings and computes the expected image with plain
 * loops; RunUshort and RunByte pass the same settings to the tested code. Output buffers are
 * filled with a marker first, so comparing whole buffers also catches writes to padding or the
 * fourth channel. The plain tier is compared with the oracle, and the other tiers are then
 * compared with the plain one, which makes the plain form the link between them.
 */
#include "isp/demosaic/basic/demosaic_basic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isp/bayer_order.h"
#include "isp/frame_pitch.h"
#include "isp/isp_test_support.h"

namespace vandrel {
namespace {

using isp_test::AvailableTiers;
using isp_test::RandomSamples;

// An independent reading of the method: colours from the cell letters, plain
// loops over the whole frame, channels from the wanted channel order.
const char* const kCells[4] = {"GRBG", "RGGB", "BGGR", "GBRG"};

// An aggregate that the tests fill by position, in the order code, width, height, depth, channels,
// bgr, upsideDown; reordering the fields would silently change the braced initialisers below.
struct Oracle {
    int code, width, height, depth, channels;
    bool bgr, upsideDown;

    char Colour(int x, int y) const { return kCells[code][(y & 1) * 2 + (x & 1)]; }
    // Green is always 1. Red gives 0 and blue 2 when bgr is false, and the comparison with bgr
    // swaps these two when it is true.
    int Channel(char colour) const { return colour == 'G' ? 1 : (colour == 'R') != bgr ? 0 : 2; }

    template <typename T>
    void Run(const std::vector<T>& raw, std::vector<T>& out) const {
        if (std::min(width, height) <= 3) return;
        const size_t pitch =
            sizeof(T) == 1 ? BytePitch(width, channels) : UshortPitch(width, channels);
        auto at = [&](int x, int y) -> uint32_t { return raw[static_cast<size_t>(y) * width + x]; };
        // With upsideDown set, row y is stored at row y; without it the last row comes first in
        // memory.
        auto px = [&](int x, int y) {
            return &out[pitch * (upsideDown ? y : height - 1 - y) +
                        static_cast<size_t>(x) * channels];
        };
        const uint32_t max = (1u << depth) - 1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // First pass: a ring two pixels wide. In a frame 4 pixels wide or high the ring
                // already covers each pixel.
                if (!(y < 2 || y >= height - 2 || x < 2 || x >= width - 2)) continue;
                double sum[3] = {0, 0, 0};
                int count[3] = {0, 0, 0};
                const int own = Channel(Colour(x, y));
                for (int ny = y - 1; ny <= y + 1; ++ny) {
                    for (int nx = x - 1; nx <= x + 1; ++nx) {
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const int ch = Channel(Colour(nx, ny));
                        if (ch == own) continue;
                        sum[ch] += at(nx, ny);
                        ++count[ch];
                    }
                }
                T* p = px(x, y);
                p[own] = static_cast<T>(at(x, y));
                for (int ch = 0; ch < 3; ++ch) {
                    if (ch == own) continue;
                    // The count cannot be 0: in a frame of at least 4 x 4 even a corner pixel has
                    // a full 2 x 2 cell within its 3 x 3 neighbourhood, and that holds all three
                    // colours.
                    const double mean = sum[ch] / count[ch];
                    p[ch] = static_cast<T>(mean > max ? max : static_cast<uint32_t>(mean));
                }
            }
        }
        if (width <= 4 || height <= 4) return;
        // The interior is processed in whole 2 x 2 cells starting at (2, 2). For height 7 the last
        // row is 5, which belongs to the ring, so this pass overwrites it; for height 8 it is also
        // 5, the last row before the ring. The ring must therefore be written first.
        const int yLast = 2 + 2 * ((height - 5) >> 1) + 1;
        const int xLast = 2 + 2 * ((width - 5) >> 1) + 1;
        for (int y = 2; y <= yLast; ++y) {
            for (int x = 2; x <= xLast; ++x) {
                T* p = px(x, y);
                const uint32_t l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1),
                               d = at(x, y + 1);
                if (Colour(x, y) == 'G') {
                    // Green is averaged with its upper left neighbour, which is green too, and not
                    // simply copied as in the ring.
                    p[1] = static_cast<T>((at(x, y) + at(x - 1, y - 1)) >> 1);
                    p[Channel(Colour(x - 1, y))] = static_cast<T>((l + r) >> 1);
                    p[Channel(Colour(x, y - 1))] = static_cast<T>((u + d) >> 1);
                } else {
                    p[Channel(Colour(x, y))] = static_cast<T>(at(x, y));
                    p[1] = static_cast<T>((l + r + u + d) >> 2);
                    p[Channel(Colour(x - 1, y - 1))] =
                        static_cast<T>((at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) +
                                        at(x + 1, y + 1)) >>
                                       2);
                }
            }
        }
    }
};

// Marks samples that must not be written. Its two bytes are equal to the 0xA5 used for byte
// images.
constexpr uint16_t kUntouched = 0xA5A5;

std::vector<uint16_t> RunUshort(SimdTier tier, const Oracle& o, const std::vector<uint16_t>& raw) {
    std::vector<uint16_t> out(UshortPitch(o.width, o.channels) * o.height, kUntouched);
    DemosaicBasicUshortTier(tier, o.code, BayerChannelMapFor(o.bgr), o.width, o.height, raw.data(),
                            out.data(), o.depth, o.channels, o.upsideDown);
    return out;
}

std::vector<uint8_t> RunByte(SimdTier tier, const Oracle& o, const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(BytePitch(o.width, o.channels) * o.height, 0xA5);
    // The depth is fixed at 8 here and o.depth is ignored, so a caller may pass settings made for
    // 16-bit samples.
    DemosaicBasicByteTier(tier, o.code, BayerChannelMapFor(o.bgr), o.width, o.height, raw.data(),
                          out.data(), 8, o.channels, o.upsideDown);
    return out;
}

TEST(DemosaicBasic, MatchesTheOracleOnSmallAndOddFrames) {
    const int sizes[][2] = {{3, 7}, {7, 3}, {4, 4}, {4, 9},  {5, 5},
                            {6, 6}, {7, 5}, {9, 8}, {13, 11}};
    uint32_t seed = 1;
    for (auto [w, h] : sizes) {
        for (int code = 0; code < 4; ++code) {
            // The three bits of variant select four channels, BGR order and row order, which gives
            // all eight combinations.
            for (int variant = 0; variant < 8; ++variant) {
                // Depth 10 with 12-bit samples: the ring's means must be limited.
                Oracle o{code,
                         w,
                         h,
                         code & 1 ? 10 : 12,
                         variant & 1 ? 4 : 3,
                         (variant & 2) != 0,
                         (variant & 4) != 0};
                const auto raw16 = RandomSamples<uint16_t>(size_t(w) * h, 4095, seed++);
                std::vector<uint16_t> expected16(UshortPitch(w, o.channels) * h, kUntouched);
                o.Run(raw16, expected16);
                EXPECT_EQ(RunUshort(SimdTier::Plain, o, raw16), expected16)
                    << w << "x" << h << " code " << code << " variant " << variant;

                Oracle o8 = o;
                o8.depth = 8;
                const auto raw8 = RandomSamples<uint8_t>(size_t(w) * h, 255, seed++);
                std::vector<uint8_t> expected8(BytePitch(w, o.channels) * h, 0xA5);
                o8.Run(raw8, expected8);
                EXPECT_EQ(RunByte(SimdTier::Plain, o8, raw8), expected8)
                    << w << "x" << h << " code " << code << " variant " << variant;
            }
        }
    }
}

TEST(DemosaicBasic, FrameSizeDecidesWhatIsWritten) {
    // 3 x N: untouched; 4 x 4: border only (all pixels); 5 x 5: row/column 3 interior.
    const auto raw = RandomSamples<uint16_t>(64, 4095, 5);
    Oracle o{1, 3, 8, 12, 3, true, true};
    EXPECT_EQ(RunUshort(SimdTier::Plain, o, raw),
              std::vector<uint16_t>(UshortPitch(3, 3) * 8, kUntouched));

    // A 5 x 5 frame whose only non-zero sample is at (4, 4): interior pixel (3, 3)
    // sees it diagonally, border pixel (4, 3) directly.
    std::vector<uint16_t> one(25, 0);
    one[24] = 400;
    o = {1, 5, 5, 12, 3, false, true};  // (4, 4) is red in code 1 with x, y even
    const auto out = RunUshort(SimdTier::Plain, o, one);
    const size_t pitch = UshortPitch(5, 3);
    // Of the four diagonal reds only (4, 4) is lit, so 400 / 4 = 100.
    EXPECT_EQ(out[pitch * 3 + 3 * 3 + 0], 100);  // blue site (3, 3): red = diagonal sum / 4
    EXPECT_EQ(out[pitch * 4 + 3 * 4 + 0], 400);  // its own sample at the border
    EXPECT_EQ(out[pitch * 3 + 3 * 4 + 0], 200);  // green (4, 3): mean of reds 0 and 400
}

TEST(DemosaicBasic, FlatGreyGivesGreyEverywhere) {
    for (int code = 0; code < 4; ++code) {
        // 777 lies below the 10-bit maximum of 1023, so no limit applies, and the average of equal
        // samples is exact even when truncated.
        Oracle o{code, 9, 7, 10, 3, false, false};
        const auto out = RunUshort(SimdTier::Plain, o, std::vector<uint16_t>(63, 777));
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9 * 3; ++x) ASSERT_EQ(out[UshortPitch(9, 3) * y + x], 777);
        }
    }
}

TEST(DemosaicBasic, RowOrderAndChannelOrderAreMirrorsOfEachOther) {
    const int w = 11, h = 9;
    const auto raw = RandomSamples<uint16_t>(w * h, 4095, 7);
    const size_t pitch = UshortPitch(w, 3);
    const auto bottomUp = RunUshort(SimdTier::Plain, {2, w, h, 12, 3, false, false}, raw);
    const auto topDown = RunUshort(SimdTier::Plain, {2, w, h, 12, 3, false, true}, raw);
    const auto bgr = RunUshort(SimdTier::Plain, {2, w, h, 12, 3, true, true}, raw);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint16_t* a = &topDown[pitch * y + 3 * x];
            // Row y of the top-down image is row h - 1 - y of the bottom-up one; the pixels within
            // a row keep their order.
            const uint16_t* b = &bottomUp[pitch * (h - 1 - y) + 3 * x];
            const uint16_t* c = &bgr[pitch * y + 3 * x];
            EXPECT_TRUE(std::equal(a, a + 3, b)) << x << "," << y;
            EXPECT_EQ(a[0], c[2]);
            EXPECT_EQ(a[1], c[1]);
            EXPECT_EQ(a[2], c[0]);
        }
    }
}

TEST(DemosaicBasic, SingleRedSampleAndTheFourthChannel) {
    std::vector<uint16_t> raw(36, 0);
    raw[0] = 1000;  // code 1: red at (0, 0)
    const auto out = RunUshort(SimdTier::Plain, {1, 6, 6, 12, 4, false, true}, raw);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    // Starting at 3 in steps of 4 hits the fourth sample of each pixel as long as the row pitch is
    // a multiple of 4.
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], kUntouched);
}

TEST(DemosaicBasic, BorderAveragesAreLimitedToTheDepthInteriorIsNot) {
    // 10-bit data with an out-of-range sample of 3000 on a red site of code 1.
    std::vector<uint16_t> raw(36, 0);
    raw[2 * 6 + 2] = 3000;  // (2, 2): red, interior
    raw[0] = 3000;          // (0, 0): red, border
    const auto out = RunUshort(SimdTier::Plain, {1, 6, 6, 10, 3, false, true}, raw);
    const size_t pitch = UshortPitch(6, 3);
    EXPECT_EQ(out[0], 3000);                      // own sample copied
    // The reds next to (1, 0) are (0, 0) with 3000 and (2, 0) with 0. Their mean of 1500 is still
    // above the 10-bit maximum and is cut to 1023.
    EXPECT_EQ(out[pitch * 0 + 3 * 1 + 0], 1023);  // (1, 0): red neighbour mean 3000, limited
    EXPECT_EQ(out[pitch * 2 + 3 * 2 + 0], 3000);  // interior own sample
    EXPECT_EQ(out[pitch * 2 + 3 * 3 + 0], 1500);  // (3, 2) green: (left + right) / 2, unlimited
}

// The odd widths leave pixels over after whole vectors, where a tier has to finish the row
// correctly. At depth 16 the limit is 65535, so it can't hide a sum that went wrong: four samples
// of 65535 add up to 262140, which no longer fits 16 bits.
TEST(DemosaicBasic, EveryTierEqualsThePlainForm) {
    const int sizes[][2] = {{5, 5}, {37, 13}, {101, 7}, {257, 33}, {1031, 9}};
    uint32_t seed = 100;
    for (auto [w, h] : sizes) {
        for (int code = 0; code < 4; ++code) {
            for (int variant = 0; variant < 8; ++variant) {
                Oracle o{
                    code, w, h, 16, variant & 1 ? 4 : 3, (variant & 2) != 0, (variant & 4) != 0};
                // Full 16-bit range: sums must not overflow in any tier.
                const auto raw16 = RandomSamples<uint16_t>(size_t(w) * h, 65535, seed++);
                const auto raw8 = RandomSamples<uint8_t>(size_t(w) * h, 255, seed++);
                const auto plain16 = RunUshort(SimdTier::Plain, o, raw16);
                const auto plain8 = RunByte(SimdTier::Plain, o, raw8);
                for (SimdTier tier : AvailableTiers(true)) {
                    EXPECT_EQ(RunUshort(tier, o, raw16), plain16)
                        << isp_test::TierName(tier) << " " << w << "x" << h << " code " << code;
                    EXPECT_EQ(RunByte(tier, o, raw8), plain8)
                        << isp_test::TierName(tier) << " " << w << "x" << h << " code " << code;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
