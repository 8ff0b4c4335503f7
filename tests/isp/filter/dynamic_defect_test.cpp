/*
 * Checks the in-place filter that replaces a sample standing too far above the mean of its left,
 * right, upper and lower neighbours. Small hand-made frames pin the limit, the replacement value,
 * the scan order, the borders and the channel rules, all on the plain scan. The last test then
 * takes that plain scan as the reference for the vector scan on seeded random frames. Buffers
 * carry row padding: 16-bit rows round up to an even sample count, 8-bit rows to a multiple of
 * four.
 */
#include "isp/filter/dynamic_defect.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/simd_switches.h"

namespace vandrel {
namespace {

// 5 x 5 single-channel 16-bit frame (stride 6) of 100 with a centre value.
std::vector<uint16_t> Spot(uint16_t centre, uint16_t ground = 100) {
    std::vector<uint16_t> f(6 * 5, ground);
    f[2 * 6 + 2] = centre;
    return f;
}

// T1 sets the limit in tenths of the neighbour mean, T2 the replacement in percent of it. With
// ground 100, T1 = 20 gives 100 * 20 / 10 = 200: a centre of 200 stays, 201 is replaced, by 100 at
// T2 = 100 and by 50 at T2 = 50.
struct DefectCase {
    uint8_t t1;
    uint8_t t2;
    uint16_t ground;
    uint16_t centre;
    uint16_t expect;
};

TEST(DynamicDefect, ThresholdsAndReplacement) {
    const DefectCase cases[] = {
        {10, 100, 100, 1000, 1000},  // T1 = 10 is off
        {20, 0, 100, 1000, 1000},    // T2 = 0 is off
        {11, 100, 100, 111, 100},    // T1 = 11 already acts
        {11, 100, 100, 110, 110},   {20, 100, 100, 200, 200},       {20, 100, 100, 201, 100},
        {20, 50, 100, 201, 50},     {100, 100, 7000, 65535, 65535},  // limit 70000 is out of reach
    };
    for (const auto& c : cases) {
        auto f = Spot(c.centre, c.ground);
        DynamicDefectUshort(f.data(), 5, 5, 1, c.t1, c.t2, false);
        EXPECT_EQ(f[2 * 6 + 2], c.expect) << int(c.t1) << "/" << int(c.t2) << "/" << c.centre;
        auto m = Spot(c.centre, c.ground);
        DynamicDefectMonoUshort(m.data(), 5, 5, 1, c.t1, c.t2, false);
        // With one channel the mono member must match the colour member over the whole frame,
        // ground and padding included.
        EXPECT_EQ(m, f);
    }
}

TEST(DynamicDefect, RightNeighbourIsTestedAgainstTheCorrectedLeftOne) {
    // Row 2: 100 244 244 100 100; the left hot pixel is visited first.
    std::vector<uint8_t> f(8 * 5, 100);  // stride 8 for width 5
    f[2 * 8 + 1] = 244;
    f[2 * 8 + 2] = 244;
    DynamicDefectByte(f.data(), 5, 5, 1, 20, 100, false);
    // Left: mean (100 + 100 + 244 + 100) >> 2 = 136, limit 272: stays; so does the right.
    EXPECT_EQ(f[2 * 8 + 1], 244);
    DynamicDefectByte(f.data(), 5, 5, 1, 15, 100, false);
    // Left: mean 136, limit 204 -> 136. Right: mean (100 + 136 + 100 + 100) >> 2 = 109,
    // limit 163 -> 109 (against the original left it would be mean 136, limit 204 -> 136).
    EXPECT_EQ(f[2 * 8 + 1], 136);
    EXPECT_EQ(f[2 * 8 + 2], 109);
}

TEST(DynamicDefect, EdgesAndSmallFramesStay) {
    std::vector<uint16_t> f(4 * 3, 100);  // width 3, stride 4
    f[0] = 5000;
    f[1 * 4 + 1] = 5000;  // interior of a 3 x 3 frame
    // The inner sample's four neighbours are all 100, so its limit is 200 and it is replaced. The
    // corner lies diagonal to it and does not enter that mean.
    DynamicDefectUshort(f.data(), 3, 3, 1, 20, 100, false);
    EXPECT_EQ(f[0], 5000);
    EXPECT_EQ(f[1 * 4 + 1], 100);

    std::vector<uint16_t> tiny(2 * 2, 9000);
    tiny[0] = 100;
    const auto before = tiny;
    DynamicDefectUshort(tiny.data(), 2, 2, 1, 20, 100, false);
    EXPECT_EQ(tiny, before);
}

TEST(DynamicDefect, ColourChannelsAreTestedApartAndTheFourthIsLeft) {
    const int w = 3, h = 3, c = 4;
    std::vector<uint16_t> f(w * c * h, 100);  // stride 12
    uint16_t* centre = &f[1 * 12 + 1 * 4];
    centre[0] = 1000;  // red hot
    centre[1] = 150;   // green within limit
    // Far above the limit of 200, so it would be replaced if this channel were tested.
    centre[3] = 9999;  // fourth channel
    DynamicDefectUshort(f.data(), w, h, c, 20, 100, false);
    EXPECT_EQ(centre[0], 100);
    EXPECT_EQ(centre[1], 150);
    EXPECT_EQ(centre[2], 100);
    EXPECT_EQ(centre[3], 9999);
}

TEST(DynamicDefect, MonoMemberTestsChannelZeroAndWritesThree) {
    const int w = 3, h = 3, c = 3;
    std::vector<uint8_t> f(12 * h, 100);  // stride (9 + 3) & ~3 = 12
    uint8_t* centre = &f[1 * 12 + 1 * 3];
    centre[0] = 250;
    centre[1] = 7;
    centre[2] = 250;
    // Copied before the mono call, which overwrites the centre pixel of `f`.
    auto colour = f;
    DynamicDefectMonoByte(f.data(), w, h, c, 20, 50, false);
    EXPECT_EQ(centre[0], 50);
    EXPECT_EQ(centre[1], 50);
    EXPECT_EQ(centre[2], 50);
    // The colour member leaves the low green sample.
    DynamicDefectByte(colour.data(), w, h, c, 20, 50, false);
    EXPECT_EQ(colour[1 * 12 + 3 + 1], 7);
    EXPECT_EQ(colour[1 * 12 + 3 + 2], 50);
}

// Ground samples lie in ground / 2..ground and about one in 31 is hot. The added runs of three are
// neighbouring pixels when there is one channel, where the result depends on the left sample
// having been corrected first; with three or four channels they fall into different channels.
template <typename T>
std::vector<T> HotFrame(size_t n, int ground, int hot, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> base(ground / 2, ground);
    std::uniform_int_distribution<int> pick(0, 30);
    std::vector<T> f(n);
    for (auto& v : f) v = static_cast<T>(pick(rng) == 0 ? hot : base(rng));
    // Runs of hot samples side by side.
    for (size_t i = 40; i + 3 < n; i += 97) f[i] = f[i + 1] = f[i + 2] = static_cast<T>(hot);
    return f;
}

TEST(DynamicDefect, VectorScanGivesThePlainResult) {
    InitSimdSwitches();
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    for (int c : {1, 3, 4}) {
        for (int w : {3, 9, 50, 131}) {
            const int h = 12;
            const size_t s16 = (static_cast<size_t>(c) * w + 1) & ~size_t{1};
            const size_t s8 = (static_cast<size_t>(c) * w + 3) & ~size_t{3};
            for (uint8_t t2 : {uint8_t{100}, uint8_t{40}}) {
                const auto in16 = HotFrame<uint16_t>(s16 * h, 3000, 65000, w * c);
                const auto in8 = HotFrame<uint8_t>(s8 * h, 100, 255, w + c);
                auto p16 = in16, v16 = in16;
                auto p8 = in8, v8 = in8;
                DynamicDefectUshort(p16.data(), w, h, c, 25, t2, false);
                DynamicDefectUshort(v16.data(), w, h, c, 25, t2, true);
                DynamicDefectByte(p8.data(), w, h, c, 15, t2, false);
                DynamicDefectByte(v8.data(), w, h, c, 15, t2, true);
                ASSERT_EQ(p16, v16) << c << "/" << w;
                ASSERT_EQ(p8, v8) << c << "/" << w;
                // Equal outputs prove little if nothing was corrected, so the wider frames must
                // also differ from their input.
                if (w > 9) {
                    ASSERT_NE(p16, in16);
                }
                auto m16 = in16, mv16 = in16;
                DynamicDefectMonoUshort(m16.data(), w, h, c, 25, t2, false);
                DynamicDefectMonoUshort(mv16.data(), w, h, c, 25, t2, true);
                ASSERT_EQ(m16, mv16) << c << "/" << w;
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
