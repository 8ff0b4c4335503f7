/*
 * Checks the conversion from colour temperature and tint to three white balance gains and back.
 * Gains are in units of 1/256 and follow from the RGB colour of the temperature, with the tint
 * scaling green in thousandths. Listed values, limits at the extremes and a round trip through
 * both directions are covered.
 */
#include "isp/balance/white_balance_arith.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace vandrel {
namespace {

struct TempTintCase {
    int32_t temp;
    int32_t tint;
    std::array<int32_t, 3> gain;
};

TEST(TempTint2Gain, ListedValues) {
    // Tint 1000 is neutral: at 3000 K, halving it to 500 halves green from 532 to 266 and leaves
    // red and blue alone.
    const TempTintCase cases[] = {
        {6503, 1000, {256, 256, 256}},   {6500, 1000, {256, 256, 256}},
        {3000, 1000, {256, 532, 1737}},  {3000, 500, {256, 266, 1737}},
        {10000, 1000, {435, 355, 256}},  {25000, 1000, {726, 484, 256}},
        {30000, 3000, {726, 1211, 256}},  // clamped to 25000, 2500
    };
    for (const auto& c : cases) {
        int32_t g[3] = {-1, -1, -1};
        TempTint2Gain(c.temp, c.tint, g);
        EXPECT_EQ(g[0], c.gain[0]) << c.temp << "/" << c.tint;
        EXPECT_EQ(g[1], c.gain[1]) << c.temp << "/" << c.tint;
        EXPECT_EQ(g[2], c.gain[2]) << c.temp << "/" << c.tint;
    }
}

TEST(TempTint2Gain, LowTemperaturesKeepEveryGainPositiveAndBounded) {
    // Below about 1546 K the blue component is negative; just above it the
    // plain quotient runs into the millions.
    EXPECT_LT(TempToRgb(1000).b, 0.0);
    EXPECT_LT(TempToRgb(1545).b, 0.0);
    EXPECT_GT(TempToRgb(1546).b, 0.0);
    int32_t g[3];
    TempTint2Gain(500, 50, g);  // treated as 1000, 100
    EXPECT_EQ(g[0], 256);
    EXPECT_EQ(g[1], 417);
    // The blue component is negative at this temperature, so its gain takes the upper limit of
    // 64.0, which is 16384, instead of a quotient.
    EXPECT_EQ(g[2], 256 * 64);
    for (int32_t t = 1000; t <= 25000; t += 1) {
        TempTint2Gain(t, 2500, g);
        for (int c = 0; c < 3; ++c) {
            ASSERT_GT(g[c], 0) << t;
            ASSERT_LE(g[c], 256 * 64) << t;
        }
    }
}

TEST(TempToRgb, LargestComponentIsOne) {
    const RgbTriple warm = TempToRgb(3000);
    EXPECT_DOUBLE_EQ(warm.r, 1.0);
    const RgbTriple cold = TempToRgb(10000);
    EXPECT_DOUBLE_EQ(cold.b, 1.0);
}

struct GainCase {
    std::array<int32_t, 3> gain;
    int32_t temp;
    int32_t tint;
    bool ok;
};

TEST(Gain2TempTint, ListedValues) {
    // Equal gains of 300 give the neutral pair 6503 and 1000, so a common scale does not matter.
    // The last case returns false yet still writes a temperature and a tint.
    const GainCase cases[] = {
        {{300, 300, 300}, 6503, 1000, true},
        {{256, 532, 1737}, 3000, 997, true},
        {{300, 256, 400}, 5520, 764, true},
        {{100, 400, 100}, 6504, 4002, false},
    };
    for (const auto& c : cases) {
        int32_t t = 0, n = 0;
        EXPECT_EQ(Gain2TempTint(c.gain.data(), &t, &n), c.ok);
        EXPECT_EQ(t, c.temp);
        EXPECT_EQ(n, c.tint);
    }
}

TEST(Gain2TempTint, RefusesGainsAtOrBelowZero) {
    const std::array<int32_t, 3> bad[] = {{0, 256, 256}, {256, 0, 256}, {256, 256, -5}};
    for (const auto& g : bad) {
        int32_t t = 0, n = 0;
        EXPECT_FALSE(Gain2TempTint(g.data(), &t, &n));
        // A refusal overwrites both outputs with the neutral pair rather than leaving them at 0.
        EXPECT_EQ(t, 6503);
        EXPECT_EQ(n, 1000);
    }
}

TEST(Gain2TempTint, ExtremeGainsGiveASaturatedTintNotGarbage) {
    // Green is about 2^31 times the other two, and in thousandths that no longer fits int32_t, so
    // the tint must stop at the maximum.
    const int32_t g[3] = {1, std::numeric_limits<int32_t>::max(), 1};
    int32_t t = 0, n = 0;
    EXPECT_FALSE(Gain2TempTint(g, &t, &n));
    EXPECT_EQ(n, std::numeric_limits<int32_t>::max());
    EXPECT_GE(t, 1000);
    EXPECT_LE(t, 25000);
}

TEST(Gain2TempTint, RoundTripStaysClose) {
    for (int32_t temp = 2000; temp <= 24000; temp += 1000) {
        for (int32_t tint : {500, 1000, 2000}) {
            int32_t g[3];
            TempTint2Gain(temp, tint, g);
            int32_t t = 0, n = 0;
            EXPECT_TRUE(Gain2TempTint(g, &t, &n)) << temp << "/" << tint;
            // Whole-number gains lose precision, so the tolerance grows with the value: 52 at 2000
            // K and 492 at 24000 K.
            EXPECT_NEAR(t, temp, temp / 50 + 12) << tint;
            EXPECT_NEAR(n, tint, tint / 50 + 5) << temp;
        }
    }
}

}  // namespace
}  // namespace vandrel
