/*
 * Checks the edge-directed demosaic for exact equality, with no tolerance, so a change of rounding
 * or of a tie-break fails here. The trust runs in a chain. Hand-worked numbers pin the
 * interpolation and the green choice, a separate oracle confirms small frames, the plain form then
 * serves as the reference for the vector forms, and whole frames serve as the reference for bands
 * of rows. Outputs are filled with known values before a call, so that samples left untouched, or
 * written where they should not be, show up in the comparison. The vector tests rely on a guard
 * object to select the instruction set before the demosaic runs.
 */
#include "isp/demosaic/edge/demosaic_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isp/demosaic/demosaic_cases.h"
#include "isp/demosaic/demosaic_oracle.h"
#include "isp/frame_pitch.h"
#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

using demosaic_oracle::Case;
using demosaic_oracle::Frame;

// Runs the demosaic on one frame and returns the whole buffer, row padding included. The sentinel
// fill lets callers tell samples the demosaic wrote from those it left alone.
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

// When g1 lies strictly between g0 and g2, the result moves from c0 towards c2 in the same
// proportion. Otherwise it is the mean of c0 and c2 plus (2 * g1 - g0 - g2) / 4, truncated towards
// zero. For 20, 20, 30 that is 150 + (-10 / 4) = 148. In the wide example the product is
// 2,621,400,000, beyond the int32_t maximum of 2,147,483,647.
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
        // Holding the oracle to the same worked values matters because the frame tests below take
        // its answers as the truth.
        EXPECT_EQ(InterpolateEdge(e.g0, e.g1, e.g2, e.c0, e.c2),
                  demosaic_oracle::InterpolateEdgeOracle(e.g0, e.g1, e.g2, e.c0, e.c2));
    }
}

// The two sample widths are separate instantiations, so the depths are split between them: 8 bits
// as bytes, the deeper ones as 16-bit samples. Whole buffers are compared, not just the pixels.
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

// With equal samples every estimate must give back the same value, so any rounding bias shows,
// most readily at 0 to 3 where one unit is a large share. The 9 x 8 frame takes 72 samples.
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
    // With four channels only three carry colour: the fourth byte of each pixel is expected to
    // hold 0xA5 while the others hold the flat 255.
    const Frame f{1, 7, 7, 8, 4, true, false};
    const auto out = RunEdge(f, std::vector<uint8_t>(49, 255));
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? 0xA5 : 255) << i;
}

// A red site of code 1 at (4, 4) in a 9 x 9 frame of 100s; returns its green.
int GreenAtCentre(const std::vector<std::pair<std::pair<int, int>, uint16_t>>& samples) {
    // Each entry is ((x, y), value) over a flat field, so a sample not listed stays at 100. The +
    // 1 in the return picks green, the middle channel in either colour order.
    std::vector<uint16_t> raw(81, 100);
    for (auto [at, v] : samples) raw[at.second * 9 + at.first] = v;
    const Frame f{1, 9, 9, 12, 3, false, true};
    return RunEdge(f, raw)[f.Offset<uint16_t>(4, 4) + 1];
}

// An estimate is (centre + 3 * near + opposite near - far) / 4. In the first case both vertical
// directions give 120 and both horizontal ones 80, so it settles vertical against horizontal. In
// the second, far samples of 0 cost the vertical pair 2 * |100 - 0| = 200 while 110 and 90 cost 2
// * 10 = 20 each, leaving east and west tied, and their unequal far samples tell which one was
// taken.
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

// Stepping by three through the whole buffer needs rows without padding, which would put the
// triplets out of step with the pixels. Keep that in mind when changing w.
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

// A width of 4 is enough for the border fill but leaves no interior to interpolate, while at a
// width of 3 the output must remain entirely sentinel. The tiny frame reads only the first 300 of
// the 400 samples.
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

// The vector forms: 256 bits wide, and 512 where the processor has AVX-512
// (elsewhere that pass is skipped).
template <typename Check>
void ForEachVectorWidth(Check check) {
    // The guard must outlive the loop, since each pass changes the pretended features through it.
    // GTEST_SKIP returns from this helper only, so a test should do its work inside the check.
    test::SimdSwitchGuard guard;
    if (!guard.hasAvx2()) GTEST_SKIP() << "no AVX2";
    for (bool avx512 : {false, true}) {
        if (avx512 && !guard.hasAvx512()) continue;
        guard.Pretend(true, guard.hasSse41(), avx512);
        SCOPED_TRACE(avx512 ? "512-bit forms" : "256-bit forms");
        check();
    }
}

// One vector form against the plain one on a frame; `range` bounds the
// random samples, `depth` the output.
template <typename T>
void ExpectPlainResult(int w, int h, int code, int c, bool bgr, bool upsideDown, uint32_t range,
                       int depth, uint32_t seed) {
    // Both buffers start from the same fill of 7 and are compared whole, so a vector store that
    // spills into row padding or an unused fourth channel is caught as well as a wrong pixel. The
    // Avx2 tier is requested for both widths; the caller's guard decides whether 512-bit forms may
    // be used.
    const auto raw = isp_test::RandomSamples<T>(static_cast<size_t>(w) * h, range, seed);
    const size_t pitch = sizeof(T) == 1 ? BytePitch(w, c) : UshortPitch(w, c);
    std::vector<T> plain(pitch * h, 7), wide(plain);
    const uint8_t* map = BayerChannelMapFor(bgr);
    if constexpr (sizeof(T) == 1) {
        DemosaicEdgeByteTier(SimdTier::Plain, code, map, w, h, raw.data(), plain.data(), depth, c,
                             upsideDown);
        DemosaicEdgeByteTier(SimdTier::Avx2, code, map, w, h, raw.data(), wide.data(), depth, c,
                             upsideDown);
    } else {
        DemosaicEdgeUshortTier(SimdTier::Plain, code, map, w, h, raw.data(), plain.data(), depth, c,
                               upsideDown);
        DemosaicEdgeUshortTier(SimdTier::Avx2, code, map, w, h, raw.data(), wide.data(), depth, c,
                               upsideDown);
    }
    ASSERT_EQ(plain, wide) << w << " x " << h << " code " << code << " channels " << c << " range "
                           << range << " depth " << depth;
}

// The depths each sample width takes: bytes of 8 and 6 bits; 16-bit samples
// in 16-bit lanes (up to 12 bits) and in 32-bit lanes (above).
struct DepthCase {
    bool bytes;
    uint32_t range;
    int depth;
};
// Ranges far below the depth, such as 3 at 8 or 12 bits, leave few distinct values, so tied
// gradients and equal neighbouring greens turn up often. Full ranges stress the arithmetic
// instead.
constexpr DepthCase kDepths[] = {
    {true, 255, 8},    {true, 3, 8},   {true, 63, 6},     {false, 4095, 12},
    {false, 1023, 10}, {false, 3, 12}, {false, 8191, 13}, {false, 65535, 16},
};

TEST(DemosaicEdge, VectorFormsGiveThePlainResult) {
    ForEachVectorWidth([] {
        // The seed starts again at 200 for each vector width, so both see the same frames, while
        // every frame within a pass gets its own samples.
        uint32_t seed = 200;
        // Widths around the 256- and 512-bit steps (32 and 64 pixels) and past
        // the column strips; heights with and without a whole row band.
        for (int w : {5, 18, 33, 34, 50, 65, 66, 131, 531, 1100, 2100}) {
            for (int variant = 0; variant < 4; ++variant) {
                // The four variants give heights 5, 6, 15 and 17, alternate three and four
                // channels, and use blue-first order in the last two. Row direction flips with
                // code + variant, so each code meets both directions.
                const int h = variant < 2 ? 5 + variant : 11 + 2 * variant;
                const int c = variant & 1 ? 4 : 3;
                const bool bgr = variant & 2;
                for (int code = 0; code < 4; ++code) {
                    const bool upsideDown = (code + variant) & 1;
                    for (const DepthCase& d : kDepths) {
                        if (d.bytes) {
                            ExpectPlainResult<uint8_t>(w, h, code, c, bgr, upsideDown, d.range,
                                                       d.depth, seed++);
                        } else {
                            ExpectPlainResult<uint16_t>(w, h, code, c, bgr, upsideDown, d.range,
                                                        d.depth, seed++);
                        }
                        // An ASSERT inside ExpectPlainResult leaves only that function, so the
                        // loops have to be stopped here, or one fault would be reported for frame
                        // after frame.
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    });
}

// Extremes the random frames rarely reach: steps of the full range next to
// flat runs, where the interpolation's product and the estimates are largest.
TEST(DemosaicEdge, VectorFormsGiveThePlainResultAtTheExtremes) {
    ForEachVectorWidth([] {
        for (const DepthCase& d : kDepths) {
            const int w = 97, h = 9;
            std::vector<uint16_t> raw(w * h);
            // Samples run in nines: three at full range, then six of 1 with a 0 wherever the index
            // divides by 7. As 97 is not a multiple of 9, the pattern shifts from row to row,
            // giving steep steps vertically as well as horizontally.
            for (int i = 0; i < w * h; ++i)
                raw[i] = static_cast<uint16_t>(((i / 3) % 3 == 0) ? d.range : (i % 7 == 0) ? 0 : 1);
            for (int code = 0; code < 4; ++code) {
                const uint8_t* map = BayerChannelMapFor(false);
                if (d.bytes) {
                    // Narrowing loses nothing, because the byte cases have ranges of at most 255.
                    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
                    std::vector<uint8_t> plain(BytePitch(w, 3) * h), wide(plain);
                    DemosaicEdgeByteTier(SimdTier::Plain, code, map, w, h, bytes.data(),
                                         plain.data(), d.depth, 3, true);
                    DemosaicEdgeByteTier(SimdTier::Avx2, code, map, w, h, bytes.data(), wide.data(),
                                         d.depth, 3, true);
                    ASSERT_EQ(plain, wide) << d.depth << " code " << code;
                } else {
                    std::vector<uint16_t> plain(UshortPitch(w, 3) * h), wide(plain);
                    DemosaicEdgeUshortTier(SimdTier::Plain, code, map, w, h, raw.data(),
                                           plain.data(), d.depth, 3, true);
                    DemosaicEdgeUshortTier(SimdTier::Avx2, code, map, w, h, raw.data(), wide.data(),
                                           d.depth, 3, true);
                    ASSERT_EQ(plain, wide) << d.depth << " code " << code;
                }
            }
        }
    });
}

// Bands of rows: the phases over any split, and the vector forms' bands
// written into buffers of their own (nothing of the frame's output around
// them is read), give the whole-frame result.
TEST(DemosaicEdge, BandsGiveTheWholeFrameResult) {
    test::SimdSwitchGuard guard;
    const int w = 70, h = 23, c = 3;
    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, 4095, 77);
    const uint8_t* map = BayerChannelMapFor(false);
    for (bool simd : {false, true}) {
        if (simd && !guard.hasAvx2()) continue;
        for (bool upsideDown : {false, true}) {
            std::vector<uint16_t> whole(UshortPitch(w, c) * h, 7);
            DemosaicEdgeUshort(2, map, w, h, raw.data(), whole.data(), 12, c, upsideDown, simd);
            for (int rows : {1, 3, 7, 23}) {
                // This fill differs from the 7 in the whole frame, so a sample that no band writes
                // cannot match by accident.
                std::vector<uint16_t> banded(whole.size(), 9);
                // Phases form the outer loop: one phase covers all the rows before the next
                // begins. The last band may end past the frame, as with rows of 3, where y = 21
                // gives an end of 24 for a height of 23.
                for (int phase = 0; phase < DemosaicEdgePhases(simd); ++phase)
                    for (int y = 0; y < h; y += rows)
                        DemosaicEdgeUshortPhase(2, map, w, h, raw.data(), banded.data(), 12, c,
                                                upsideDown, simd, phase, y, y + rows);
                ASSERT_EQ(banded, whole) << "bands of " << rows << " simd " << simd;
                if (!simd) continue;
                // Each band alone in a buffer of garbage, bottom-up like the
                // frame when upsideDown is clear.
                const size_t pitch = UshortPitch(w, c);
                for (int y = 0; y < h; y += rows) {
                    const int n = std::min(rows, h - y);
                    std::vector<uint16_t> band(pitch * n, 0xBEEF);
                    const ptrdiff_t step =
                        upsideDown ? static_cast<ptrdiff_t>(pitch) : -static_cast<ptrdiff_t>(pitch);
                    // The pointer marks where row y goes, and step leads to row y + 1. Bottom-up,
                    // a band of 3 starts at its third buffer row and walks backwards, matching the
                    // whole frame, where row 0 sits at buffer row 22.
                    uint16_t* first = band.data() + (upsideDown ? 0 : pitch * (n - 1));
                    DemosaicEdgeUshortRows(2, map, w, h, raw.data(), first, step, 12, c, y, y + n);
                    for (int k = 0; k < n; ++k) {
                        const uint16_t* got = first + step * k;
                        const uint16_t* want =
                            whole.data() + pitch * (upsideDown ? y + k : h - 1 - (y + k));
                        ASSERT_TRUE(std::equal(got, got + w * c, want))
                            << "row " << y + k << " of a band of " << rows;
                    }
                }
            }
        }
    }
    // Bytes, whose 256-bit form reads the mosaic directly.
    if (!guard.hasAvx2()) return;
    const auto bytes = isp_test::RandomSamples<uint8_t>(w * h, 255, 78);
    // Five rows of room for rows 9 to 13, the end of 14 being exclusive. Only w * c bytes of each
    // row are compared below, because the two buffers are filled differently and padding need not
    // agree.
    std::vector<uint8_t> whole(BytePitch(w, c) * h), band(BytePitch(w, c) * 5, 0x5A);
    DemosaicEdgeByte(1, map, w, h, bytes.data(), whole.data(), 8, c, true, true);
    DemosaicEdgeByteRows(1, map, w, h, bytes.data(), band.data(), BytePitch(w, c), 8, c, 9, 14);
    for (int k = 0; k < 5; ++k) {
        const auto got = band.begin() + BytePitch(w, c) * k;
        EXPECT_TRUE(std::equal(got, got + w * c, whole.begin() + BytePitch(w, c) * (9 + k))) << k;
    }
}

}  // namespace
}  // namespace vandrel
