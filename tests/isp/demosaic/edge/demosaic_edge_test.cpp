#include "isp/demosaic/edge/demosaic_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isp/demosaic/demosaic_cases.h"
#include "isp/demosaic/demosaic_oracle.h"

namespace vandrel {
namespace {

using demosaic_oracle::Case;
using demosaic_oracle::Frame;

template <typename T>
std::vector<T> RunEdge(const Frame& f, const std::vector<T>& raw) {
    std::vector<T> out(f.Pitch<T>() * f.height, demosaic_oracle::Sentinel<T>());
    const uint8_t* map = BayerChannelMapFor(f.bgr);
    if constexpr (sizeof(T) == 1) {
        DemosaicEdgeByte(f.code, map, f.width, f.height, raw.data(), out.data(), f.depth,
                         f.channels, f.upsideDown);
    } else {
        DemosaicEdgeUshort(f.code, map, f.width, f.height, raw.data(), out.data(), f.depth,
                           f.channels, f.upsideDown);
    }
    return out;
}

TEST(InterpolateEdge, ExamplesAndTheWideProduct) {
    struct Example {
        int32_t g0, g1, g2, c0, c2, expected;
    };
    const Example examples[] = {
        {10, 20, 30, 100, 200, 150},         // on the line
        {10, 13, 30, 100, 201, 115},         // 100 + 101 * 3 / 20
        {10, 5, 30, 100, 200, 143},          // not between: -30 / 4 truncates to -7
        {30, 40, 10, 100, 200, 160},         // not between, above both
        {30, 20, 10, 100, 200, 150},         // between, falling
        {20, 20, 30, 100, 200, 148},         // equal to a neighbour: not strictly between
        {0, 40000, 65535, 0, 65535, 40000},  // 65535 * 40000 needs more than 32 bits
        {65535, 1, 0, 65535, 0, 1},
    };
    for (const Example& e : examples) {
        EXPECT_EQ(InterpolateEdge(e.g0, e.g1, e.g2, e.c0, e.c2), e.expected)
            << e.g0 << " " << e.g1 << " " << e.g2 << " " << e.c0 << " " << e.c2;
        EXPECT_EQ(InterpolateEdge(e.g0, e.g1, e.g2, e.c0, e.c2),
                  demosaic_oracle::InterpolateEdgeOracle(e.g0, e.g1, e.g2, e.c0, e.c2));
    }
}

TEST(DemosaicEdge, MatchesTheOracle) {
    for (const Case& c : demosaic_oracle::SmallFrameCases({10, 12, 16})) {
        const auto raw = demosaic_oracle::CaseRaw<uint16_t>(c);
        ASSERT_EQ(RunEdge(c.frame, raw), demosaic_oracle::Edge(c.frame, raw)) << c.Name();
    }
    for (Case c : demosaic_oracle::SmallFrameCases({8})) {
        const auto raw = demosaic_oracle::CaseRaw<uint8_t>(c);
        ASSERT_EQ(RunEdge(c.frame, raw), demosaic_oracle::Edge(c.frame, raw)) << c.Name();
    }
}

TEST(DemosaicEdge, FlatFramesStayFlat) {
    for (int v : {0, 1, 2, 3, 1000, 4095}) {
        for (int code = 0; code < 4; ++code) {
            const Frame f{code, 9, 8, 12, 3, false, true};
            const auto out = RunEdge(f, std::vector<uint16_t>(72, static_cast<uint16_t>(v)));
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < 3 * f.width; ++x)
                    ASSERT_EQ(out[f.Pitch<uint16_t>() * y + x], v) << v << " code " << code;
        }
    }
    const Frame f{1, 7, 7, 8, 4, true, false};
    const auto out = RunEdge(f, std::vector<uint8_t>(49, 255));
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? 0xA5 : 255) << i;
}

// A red site of code 1 at (4, 4) in a 9 x 9 frame of 100s; returns its green.
int GreenAtCentre(const std::vector<std::pair<std::pair<int, int>, uint16_t>>& samples) {
    std::vector<uint16_t> raw(81, 100);
    for (auto [at, v] : samples) raw[at.second * 9 + at.first] = v;
    const Frame f{1, 9, 9, 12, 3, false, true};
    return RunEdge(f, raw)[f.Offset<uint16_t>(4, 4) + 1];
}

TEST(DemosaicEdge, GreenTiesTakeNorthThenEast) {
    // All four gradients 0: north's estimate (100 + 3 * 120 + 120 - 100) / 4 wins
    // over east's (100 + 3 * 80 + 80 - 100) / 4.
    EXPECT_EQ(GreenAtCentre({{{4, 3}, 120}, {{4, 5}, 120}, {{3, 4}, 80}, {{5, 4}, 80}}), 120);
    // North and south 200, east and west 20: east's (100 + 240 + 80 - 110) / 4 = 77
    // over west's (100 + 240 + 80 - 90) / 4 = 82.
    EXPECT_EQ(
        GreenAtCentre(
            {{{4, 2}, 0}, {{4, 6}, 0}, {{3, 4}, 80}, {{5, 4}, 80}, {{6, 4}, 110}, {{2, 4}, 90}}),
        77);
}

TEST(DemosaicEdge, ChannelOrderOnlyMovesRedAndBlue) {
    const int w = 12, h = 10;
    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, 4095, 9);
    for (int code = 0; code < 4; ++code) {
        const Frame rgb{code, w, h, 12, 3, false, true}, bgr{code, w, h, 12, 3, true, true};
        const auto a = RunEdge(rgb, raw), b = RunEdge(bgr, raw);
        for (size_t i = 0; i < a.size(); i += 3) {
            ASSERT_EQ(a[i], b[i + 2]);
            ASSERT_EQ(a[i + 1], b[i + 1]);
            ASSERT_EQ(a[i + 2], b[i]);
        }
    }
}

TEST(DemosaicEdge, SmallFramesWriteTheBorderOrNothing) {
    const auto raw = isp_test::RandomSamples<uint16_t>(4 * 100, 4095, 3);
    const Frame narrow{2, 4, 100, 12, 3, false, false};
    EXPECT_EQ(RunEdge(narrow, raw), demosaic_oracle::BorderFilled(narrow, raw));
    const Frame tiny{2, 3, 100, 12, 3, false, false};
    EXPECT_EQ(RunEdge(tiny, raw),
              std::vector<uint16_t>(tiny.Pitch<uint16_t>() * 100, demosaic_oracle::kSentinel16));
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

TEST(DemosaicEdge, VectorFormGivesThePlainResult) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    uint32_t seed = 200;
    // Widths around a vector's 16 and 32 pixels and past the column strips.
    for (int w : {5, 18, 19, 33, 50, 531, 1100, 4200}) {
        for (int code = 0; code < 4; ++code) {
            for (int variant = 0; variant < 4; ++variant) {
                const int h = 5 + variant;
                const int c = variant & 1 ? 4 : 3;
                const bool bgr = variant & 2;
                const bool upsideDown = (code + variant) & 1;
                const uint8_t* map = BayerChannelMapFor(bgr);
                for (uint32_t range : {3u, 255u}) {
                    const auto raw = isp_test::RandomSamples<uint8_t>(w * h, range, seed++);
                    std::vector<uint8_t> plain(BytePitch(w, c) * h, 7), wide(plain);
                    DemosaicEdgeByteTier(SimdTier::Plain, code, map, w, h, raw.data(), plain.data(),
                                         8, c, upsideDown);
                    DemosaicEdgeByteTier(SimdTier::Avx2, code, map, w, h, raw.data(), wide.data(),
                                         8, c, upsideDown);
                    ASSERT_EQ(plain, wide) << w << " code " << code << " variant " << variant;
                }
                for (uint32_t range : {3u, 4095u, 65535u}) {
                    const int depth = range == 65535 ? 16 : 12;
                    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, range, seed++);
                    std::vector<uint16_t> plain(UshortPitch(w, c) * h, 7), wide(plain);
                    DemosaicEdgeUshortTier(SimdTier::Plain, code, map, w, h, raw.data(),
                                           plain.data(), depth, c, upsideDown);
                    DemosaicEdgeUshortTier(SimdTier::Avx2, code, map, w, h, raw.data(), wide.data(),
                                           depth, c, upsideDown);
                    ASSERT_EQ(plain, wide) << w << " code " << code << " range " << range;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
