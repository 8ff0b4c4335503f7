/*
 * Checks the vignetting correction in its two stages: building a table of pixel distances from the
 * frame centre with a gain per whole distance, and applying those gains to a frame or to strips of
 * it. Hand-computed tables and pixels pin the plain form; the last test compares the vector form
 * with it on random frames. Tables belong to one frame size, so VignetTables must be built before
 * a strip is taken and rebuilt when the size changes. Strips only point into the tables, which
 * therefore have to outlive them.
 */
#include "isp/filter/vignetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/simd_switches.h"

namespace vandrel {
namespace {

// The count is the whole part of half the diagonal: sqrt(3 * 3 + 4 * 4) = 5 for 6 x 8. At midpoint
// 0 the gain for distance j is 1 / cos^4(amount * j / count), so the last entry, j = 4, is 1 /
// cos^4(0.8), about 4.24.
TEST(CalcVignetTable, SizesDistancesAndTheCornerFactor) {
    EXPECT_EQ(VignetFactorCount(6, 8), 5);
    VignetTables t;
    ASSERT_TRUE(t.Build({1.0, 0.0}, 6, 8));
    EXPECT_EQ(t.factorCount(), 5);
    EXPECT_EQ(t.distance()[0], 5);          // dx 3, dy 4
    EXPECT_EQ(t.distance()[4 * 6 + 3], 0);  // the centre (3, 4)
    EXPECT_EQ(t.distance()[7 * 6 + 5], 3);  // dx -2, dy -3: sqrt 13
    const double* f = t.factor();
    EXPECT_EQ(f[0], 1.0);
    for (int j = 1; j < 5; ++j) EXPECT_GT(f[j], f[j - 1]);
    const double c = std::cos(1.0 * 4 / 5);
    EXPECT_DOUBLE_EQ(f[4], 1.0 / (c * c * c * c));

    // The corner pixel reads factor[4] (distance 5 is beyond the table).
    std::vector<uint16_t> frame(6 * 3 * 8, 1000);
    ApplyVignetUshortRgb(3, frame.data(), 6, 8, VignetStrip(t, 6, 8, 0, 8), 16, false);
    std::vector<uint16_t> one(3, 1000);
    const double f4 = f[4];
    // Its distance entry is still 5 but there is only one factor, so the lookup ends at the last
    // one, which is factor[4]. The full table must do the same for its corner.
    const VignetStripTables single{t.distance() + 0, &f4, 1};
    ApplyVignetUshortRgb(3, one.data(), 1, 1, single, 16, false);
    EXPECT_EQ(frame[0], one[0]);
}

// The distance table is built in integers with mirrored rows: it must equal the
// truncated root of every pixel's squared distance, for odd and even sizes.
TEST(CalcVignetTable, DistancesAreTheTruncatedRootsAtEverySize) {
    const int sizes[][2] = {{1, 1}, {1, 7}, {9, 1}, {2, 3}, {6, 8}, {7, 5}, {33, 18}, {640, 481}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        // No distance is negative, so an entry left at -1 fails the comparison.
        std::vector<int32_t> d(static_cast<size_t>(w) * h, -1);
        // One element more than the count, so the vector is not empty even if the count comes out
        // as 0.
        std::vector<double> f(VignetFactorCount(w, h) + 1);
        CalcVignetTable({1.0, 0.0}, w, h, d.data(), f.data());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Integer halves put the centre at (w / 2, h / 2), so even sizes are lopsided: for
                // width 6, column 0 is 3 away and column 5 only 2.
                const double dx = w / 2 - x, dy = h / 2 - y;
                ASSERT_EQ(d[static_cast<size_t>(y) * w + x],
                          static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)))
                    << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

TEST(CalcVignetTable, AmountZeroMidpointAndNegativeAmounts) {
    std::vector<int32_t> d(200 * 2);
    std::vector<double> f(VignetFactorCount(200, 2));
    // sqrt(100 * 100 + 1) truncates to 100.
    ASSERT_EQ(f.size(), 100u);
    CalcVignetTable({0.0, 0.125}, 200, 2, d.data(), f.data());
    for (double v : f) EXPECT_EQ(v, 1.0);

    // The midpoint is a fraction of the table: 0.25 * 100 = 25, so distances up to 25 keep gain 1
    // and 26 is the first to be raised.
    CalcVignetTable({1.0, 0.25}, 200, 2, d.data(), f.data());
    for (int j = 0; j <= 25; ++j) EXPECT_EQ(f[j], 1.0) << j;
    EXPECT_GT(f[26], 1.0);

    // A negative amount keeps the same flat centre but darkens beyond it, more with distance.
    CalcVignetTable({-1.0, 0.25}, 200, 2, d.data(), f.data());
    EXPECT_EQ(f[25], 1.0);
    EXPECT_LT(f[99], f[26]);
    EXPECT_LT(f[26], 1.0);
}

// Stores only addresses, so both arguments must outlive the returned tables. With all distances 0
// and one factor, every pixel gets the same gain.
VignetStripTables Uniform(const std::vector<int32_t>& d, const double& factor) {
    return {d.data(), &factor, 1};
}

TEST(ApplyVignet, ListedPixels) {
    const std::vector<int32_t> d(4, 0);
    const double one = 1.0, two = 2.0;

    // Gain 1 is not an exact identity: some samples come out one lower.
    std::vector<uint16_t> rgb = {1000, 2000, 3000, 0, 0, 0};
    ApplyVignetUshortRgb(3, rgb.data(), 2, 1, Uniform(d, one), 16, false);
    EXPECT_EQ(rgb, (std::vector<uint16_t>{1000, 1999, 2999, 0, 0, 0}));  // black stays black

    // Gain 2 does not double each sample. It adds the same 1833 to all three, so the differences
    // between the channels stay as they were.
    std::vector<uint16_t> doubled = {1000, 2000, 3000};
    ApplyVignetUshortRgb(3, doubled.data(), 1, 1, Uniform(d, two), 16, false);
    EXPECT_EQ(doubled, (std::vector<uint16_t>{2833, 3833, 4833}));

    // The B, G, R form reads R at channel 2.
    std::vector<uint16_t> bgr = {3000, 2000, 1000};
    ApplyVignetUshortBgr(3, bgr.data(), 1, 1, Uniform(d, two), 16, false);
    EXPECT_EQ(bgr, (std::vector<uint16_t>{4833, 3833, 2833}));

    std::vector<uint8_t> grey = {100, 100, 100, 255, 100, 100, 100, 77};  // RGB32, two pixels
    ApplyVignetByteRgb(4, grey.data(), 2, 1, Uniform(d, one), 8, false);
    EXPECT_EQ(grey, (std::vector<uint8_t>{99, 99, 99, 255, 99, 99, 99, 77}));

    // Doubling would pass the 12-bit range, so the result stops at 4095.
    std::vector<uint16_t> bright = {4000, 4000, 4000};
    ApplyVignetUshortRgb(3, bright.data(), 1, 1, Uniform(d, two), 12, false);
    EXPECT_EQ(bright, (std::vector<uint16_t>{4095, 4095, 4095}));

    // Two one-sample pixels fill a padded row of four; the last two elements are padding and stay
    // 0.
    std::vector<uint8_t> mono = {100, 50, 0, 0};  // one-sample pixels, width 2
    ApplyVignetByteBgr(1, mono.data(), 2, 1, Uniform(d, one), 8, false);
    EXPECT_EQ(mono, (std::vector<uint8_t>{99, 49, 0, 0}));
}

// VignetStrip returns a null distance when the tables do not fit the frame, so passing its result
// straight on leaves the frame as it was.
TEST(ApplyVignet, MissingTablesLeaveTheFrame) {
    std::vector<uint16_t> px = {1000, 2000, 3000};
    ApplyVignetUshortRgb(3, px.data(), 1, 1, {nullptr, nullptr, 0}, 16, false);
    EXPECT_EQ(px, (std::vector<uint16_t>{1000, 2000, 3000}));
}

TEST(VignetTables, RebuiltForTheFrameSizeAndStripsReadTheirOwnRows) {
    VignetTables t;
    ASSERT_TRUE(t.Build({1.0, 0.0}, 8, 6));
    // A frame of another size gets no tables until they are rebuilt for it.
    EXPECT_EQ(VignetStrip(t, 16, 12, 0, 12).distance, nullptr);
    ASSERT_TRUE(t.Build({1.0, 0.0}, 16, 12));
    EXPECT_TRUE(t.Fits(16, 12));
    EXPECT_EQ(t.factorCount(), VignetFactorCount(16, 12));
    // Rows 10 to 12 are asked for, but the last row is 11.
    EXPECT_EQ(VignetStrip(t, 16, 12, 10, 3).distance, nullptr);  // beyond the last row

    // Strips give the same frame as one pass over it.
    const int w = 16, h = 12, c = 3;
    std::vector<uint8_t> whole(w * c * h), strips;
    for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<uint8_t>(i * 13);
    strips = whole;
    ApplyVignetByteRgb(c, whole.data(), w, h, VignetStrip(t, w, h, 0, h), 8, false);
    // The strips cover rows 0-4, 5-8 and 9-11, each row once. A row is 16 * 3 = 48 bytes, already
    // a multiple of four, so firstRow * w * c is its true offset.
    const int firstRows[] = {0, 5, 9};
    const int rowCounts[] = {5, 4, 3};
    for (int s = 0; s < 3; ++s) {
        ApplyVignetByteRgb(c, strips.data() + firstRows[s] * w * c, w, rowCounts[s],
                           VignetStrip(t, w, h, firstRows[s], rowCounts[s]), 8, false);
    }
    EXPECT_EQ(strips, whole);

    // A failed build also gives up the earlier 16 x 12 tables, so the object is no longer ready.
    EXPECT_FALSE(t.Build({1.0, 0.0}, 0, 12));
    EXPECT_FALSE(t.Ready());
}

TEST(ApplyVignet, VectorFormGivesThePlainResult) {
    InitSimdSwitches();
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(5);
    for (double amount : {1.2, -0.7, 0.0}) {
        for (int c : {1, 3, 4}) {
            for (int w : {1, 5, 37}) {
                const int h = 9;
                VignetTables t;
                ASSERT_TRUE(t.Build({amount, 0.1}, w, h));
                const VignetStripTables strip = VignetStrip(t, w, h, 0, h);
                const size_t s16 = (static_cast<size_t>(c) * w + 1) & ~size_t{1};
                const size_t s8 = (static_cast<size_t>(c) * w + 3) & ~size_t{3};
                std::vector<uint16_t> in16(s16 * h);
                std::vector<uint8_t> in8(s8 * h);
                // Keeps the samples within the 14 bits passed to the 16-bit calls below.
                for (auto& v : in16) v = static_cast<uint16_t>(rng() % 16384);
                for (auto& v : in8) v = static_cast<uint8_t>(rng());
                for (bool bgr : {false, true}) {
                    auto p16 = in16, v16 = in16;
                    auto p8 = in8, v8 = in8;
                    // The Rgb and Bgr members share a signature, so one function pointer serves
                    // both orders.
                    auto apply16 = bgr ? ApplyVignetUshortBgr : ApplyVignetUshortRgb;
                    auto apply8 = bgr ? ApplyVignetByteBgr : ApplyVignetByteRgb;
                    apply16(c, p16.data(), w, h, strip, 14, false);
                    apply16(c, v16.data(), w, h, strip, 14, true);
                    apply8(c, p8.data(), w, h, strip, 8, false);
                    apply8(c, v8.data(), w, h, strip, 8, true);
                    ASSERT_EQ(p16, v16) << amount << "/" << c << "/" << w;
                    ASSERT_EQ(p8, v8) << amount << "/" << c << "/" << w;
                    if (c == 4) {
                        // Visits the fourth sample of each pixel in the first row, which must keep
                        // its input value.
                        for (size_t i = 3; i < static_cast<size_t>(w) * 4; i += 4) {
                            ASSERT_EQ(v16[i], in16[i]);
                            ASSERT_EQ(v8[i], in8[i]);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
