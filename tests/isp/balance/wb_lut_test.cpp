/*
 * Checks the building of three per-colour gain tables and their use on Bayer frames. The builder
 * multiplies each gain by its initial gain, scales the products so that the smallest becomes 1.0,
 * and reports whether the tables are needed and which gains, in units of 1/256, go to the camera.
 * The later tests map raw samples through tables in place and compare them with a separate look-up
 * per sample.
 */
#include "isp/balance/wb_lut.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/balance/white_balance_arith.h"

namespace vandrel {
namespace {

// Colour of each cell site for the order code "RGGB" (R at x even, y even).
constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

// The fill 0xABCD marks entries the update has not written, so a test can tell a kept table from a
// rewritten one. 65536 entries cover any 16-bit index, whatever depth is asked for.
struct Tables16 {
    std::vector<uint16_t> t[3];
    Tables16() {
        for (auto& v : t) v.assign(65536, 0xABCD);
    }
    WbLutOutcome Update(const WbLutParams& p) {
        return UpdateWbLutUshort(p, t[0].data(), t[1].data(), t[2].data());
    }
};

WbLutParams Params(int32_t r, int32_t g, int32_t b, uint8_t depth = 12, bool isp = false) {
    return WbLutParams{{r, g, b}, {256, 256, 256}, depth, isp};
}

TEST(UpdateWbLut, DoubleBlueGainDoublesOnlyTheBlueTable) {
    Tables16 t;
    const WbLutOutcome out = t.Update(Params(256, 256, 512));
    EXPECT_TRUE(out.lutOn);
    EXPECT_FALSE(out.sendHardware);
    // Blue is 512 / 256 = 2 times the smallest gain, so 1000 becomes 2000 and inputs from 2048 up
    // stop at 4095.
    for (uint32_t i = 0; i <= 4095; ++i) {
        ASSERT_EQ(t.t[0][i], i);
        ASSERT_EQ(t.t[1][i], i);
        ASSERT_EQ(t.t[2][i], std::min<uint32_t>(4095, 2 * i));
    }
    EXPECT_EQ(t.t[2][4096], 0xABCD) << "entries above the depth's maximum stay";
}

TEST(UpdateWbLut, EqualEffectiveGainsClearTheSwitchAndKeepTheTables) {
    Tables16 t;
    WbLutParams p = Params(512, 256, 256, 12, true);
    // 512 * 128 and 256 * 256 are both 65536, so the three products are equal and no table is
    // needed. The unity gains are still reported for sending to the camera.
    p.initWbGain[0] = 128;
    p.initWbGain[1] = 256;
    p.initWbGain[2] = 256;
    const WbLutOutcome out = t.Update(p);
    EXPECT_FALSE(out.lutOn);
    EXPECT_TRUE(out.sendHardware);
    EXPECT_EQ(out.hardwareGain[0], 256);
    EXPECT_EQ(out.hardwareGain[2], 256);
    EXPECT_EQ(t.t[0][10], 0xABCD);
}

TEST(UpdateWbLut, NegativeEffectiveGainGivesIdentityTables) {
    Tables16 t;
    // The negative blue product must not become the divisor. Entry 1234 stays 1234, although 417 /
    // 256 would have raised green to 2010, and lutOn is set all the same.
    const WbLutOutcome out = t.Update(Params(256, 417, -51210, 16, true));
    EXPECT_TRUE(out.lutOn);
    EXPECT_EQ(t.t[2][65535], 65535);
    EXPECT_EQ(t.t[1][1234], 1234);
    EXPECT_EQ(out.hardwareGain[0], 256);
    EXPECT_EQ(out.hardwareGain[1], 256);
    EXPECT_EQ(out.hardwareGain[2], 256);
}

TEST(UpdateWbLut, HardwareGainsAboveTheLimitAllFallBackToUnity) {
    Tables16 t;
    // Relative to red, blue comes to 400000 * 256 / 1000 = 102400, which is over the limit. Green
    // then falls back to 256 as well, although its own 655 would fit.
    WbLutParams p = Params(1000, 2560, 400000, 16, true);
    p.initWbGain[0] = p.initWbGain[1] = p.initWbGain[2] = 1;
    const WbLutOutcome out = t.Update(p);
    EXPECT_EQ(out.hardwareGain[0], 256);
    EXPECT_EQ(out.hardwareGain[1], 256);
    EXPECT_EQ(out.hardwareGain[2], 256);

    // With blue at 3000 the ratios are kept: 2560 * 256 / 1000 = 655.36 is cut to 655.
    p.wbGain[2] = 3000;
    const WbLutOutcome fits = t.Update(p);
    EXPECT_EQ(fits.hardwareGain[0], 256);
    EXPECT_EQ(fits.hardwareGain[1], 655);
    EXPECT_EQ(fits.hardwareGain[2], 768);
}

TEST(UpdateWbLut, ProductsBeyondThirtyTwoBitsStayCorrect) {
    // Gains just above 1546 K reach millions; with the camera's initial gains
    // their product no longer fits 32 bits.
    Tables16 t;
    WbLutParams p = Params(256, 300, 11000000, 16, true);
    // 11000000 * 60000 is 6.6e11, far above the 32-bit maximum of about 4.3e9. The equal initial
    // gains cancel, so the tables still follow 256, 300 and 11000000.
    p.initWbGain[0] = p.initWbGain[1] = p.initWbGain[2] = 60000;
    const WbLutOutcome out = t.Update(p);
    EXPECT_TRUE(out.lutOn);
    EXPECT_EQ(t.t[0][100], 100);
    EXPECT_EQ(t.t[1][100], 117);  // 300 / 256 * 100
    EXPECT_EQ(t.t[2][1], 42968);  // 11000000 / 256
    EXPECT_EQ(t.t[2][2], 65535);
    EXPECT_EQ(t.t[2][0], 0);
    EXPECT_EQ(out.hardwareGain[2], 256);
}

TEST(UpdateWbLut, TemperatureGainsOfTheWholeRangeGiveUsableTables) {
    Tables16 t;
    for (int32_t temp : {1000, 1200, 1545, 1546, 1600, 2000}) {
        WbLutParams p = Params(0, 0, 0, 16, true);
        TempTint2Gain(temp, 1000, p.wbGain);
        p.initWbGain[0] = p.initWbGain[1] = p.initWbGain[2] = 65535;
        const WbLutOutcome out = t.Update(p);
        EXPECT_TRUE(out.lutOn) << temp;
        EXPECT_EQ(t.t[0][1000], 1000) << temp;  // red is the smallest gain there
        EXPECT_GT(t.t[2][100], 100) << temp;
    }
}

TEST(UpdateWbLut, ByteTablesFollowTheSameRule) {
    std::vector<uint8_t> t[3];
    for (auto& v : t) v.assign(256, 7);
    const WbLutOutcome out =
        UpdateWbLutByte(Params(384, 256, 256, 8), t[0].data(), t[1].data(), t[2].data());
    EXPECT_TRUE(out.lutOn);
    EXPECT_EQ(t[0][100], 150);
    // The gain is 384 / 256 = 1.5, so 171 gives 256.5 and is limited to 255, 170 gives exactly
    // 255, and 169 gives 253.5, cut to 253.
    EXPECT_EQ(t[0][171], 255);
    EXPECT_EQ(t[0][170], 255);
    EXPECT_EQ(t[0][169], 253);
    EXPECT_EQ(t[1][200], 200);
}

TEST(ApplyWbLut, EachSiteUsesTheTableOfItsColour) {
    // Each table adds a different amount, so the result shows which one was used: 100 becomes 101
    // through red, 102 through green and 103 through blue.
    std::vector<uint16_t> tr(65536), tg(65536), tb(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        tr[i] = static_cast<uint16_t>(i + 1);
        tg[i] = static_cast<uint16_t>(i + 2);
        tb[i] = static_cast<uint16_t>(i + 3);
    }
    const int w = 5, h = 3;  // odd width: the last sample of each row too
    std::vector<uint16_t> raw(w * h, 100);
    ApplyWbLutUshort(kRggb, tr.data(), tg.data(), tb.data(), w, h, raw.data());
    const uint16_t expect[15] = {101, 102, 101, 102, 101,  //
                                 102, 103, 102, 103, 102,  //
                                 101, 102, 101, 102, 101};
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(raw[i], expect[i]) << i;

    std::vector<uint8_t> br(256, 1), bg(256, 2), bb(256, 3);
    std::vector<uint8_t> raw8(4, 0);
    // Cell maps are indexed by x * 2 + y, so entry 1 is the site below the origin and entry 2 the
    // one to its right.
    const uint8_t gbrg[4] = {1, 2, 0, 1};
    ApplyWbLutByte(gbrg, br.data(), bg.data(), bb.data(), 2, 2, raw8.data());
    EXPECT_EQ(raw8[0], 2);  // (0,0) green
    EXPECT_EQ(raw8[1], 1);  // (1,0) red
    EXPECT_EQ(raw8[2], 3);  // (0,1) blue
    EXPECT_EQ(raw8[3], 2);  // (1,1) green
}

TEST(ApplyWbLut, WideRowsMatchASampleBySampleLookup) {
    std::vector<uint8_t> t8[3];
    std::vector<uint16_t> t16[3];
    for (int c = 0; c < 3; ++c) {
        t8[c].resize(256);
        t16[c].resize(65536);
        for (int i = 0; i < 256; ++i) t8[c][i] = static_cast<uint8_t>(i * (c + 3) + c);
        for (int i = 0; i < 65536; ++i) t16[c][i] = static_cast<uint16_t>(i * (c + 5) + c);
    }
    const uint8_t grbg[4] = {1, 2, 0, 1};
    const int w = 37, h = 5;
    std::vector<uint8_t> raw8(w * h);
    std::vector<uint16_t> raw16(w * h);
    for (int i = 0; i < w * h; ++i) {
        raw8[i] = static_cast<uint8_t>(i * 11);
        raw16[i] = static_cast<uint16_t>(i * 1021);
    }
    auto out8 = raw8;
    auto out16 = raw16;
    ApplyWbLutByte(grbg, t8[0].data(), t8[1].data(), t8[2].data(), w, h, out8.data());
    ApplyWbLutUshort(grbg, t16[0].data(), t16[1].data(), t16[2].data(), w, h, out16.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int colour = grbg[(x & 1) * 2 + (y & 1)];
            ASSERT_EQ(out8[y * w + x], t8[colour][raw8[y * w + x]]) << x << "," << y;
            ASSERT_EQ(out16[y * w + x], t16[colour][raw16[y * w + x]]) << x << "," << y;
        }
}

// The vector form and, for large frames, the plain form's tables of sample
// pairs: the same result as one look-up per sample, for every cell layout, odd
// widths (rows starting at odd addresses, a last unpaired column) and every
// byte value at every site.
TEST(ApplyWbLut, LargeByteFramesMatchASampleBySampleLookup) {
    InitSimdSwitches();
    std::vector<uint8_t> t8[3];
    for (int c = 0; c < 3; ++c) {
        t8[c].resize(256);
        // The multipliers 5, 7 and 9 are odd, so modulo 256 each table gives different results for
        // different bytes, and a wrong input byte cannot hide behind an equal output.
        for (int i = 0; i < 256; ++i) t8[c][i] = static_cast<uint8_t>((i * (2 * c + 5)) ^ (c * 77));
    }
    const uint8_t layouts[][4] = {{0, 1, 1, 2}, {1, 2, 0, 1}, {1, 0, 2, 1}, {2, 1, 1, 0}};
    std::mt19937 rng(5);
    for (const auto& sites : layouts) {
        for (int w : {1024, 1023, 517, 64, 127}) {
            for (bool simd : {false, true}) {
                // Wide frames get more than 2^18 samples, for example 1024 * (256 + 3) = 265216,
                // while widths 64 and 127 keep nine rows and stay small.
                const int h = w < 200 ? 9 : (1 << 18) / w + 3;
                std::vector<uint8_t> raw(static_cast<size_t>(w) * h);
                for (uint8_t& v : raw) v = static_cast<uint8_t>(rng());
                auto out = raw;
                ApplyWbLutByte(sites, t8[0].data(), t8[1].data(), t8[2].data(), w, h, out.data(),
                               simd);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const size_t i = static_cast<size_t>(y) * w + x;
                        const int colour = sites[(x & 1) * 2 + (y & 1)];
                        ASSERT_EQ(out[i], t8[colour][raw[i]])
                            << w << " simd " << simd << " at " << x << "," << y;
                    }
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
