/*
 * Checks the gradient-directed demosaic against a reference implementation over many small frames,
 * and against results worked out by hand or by symmetry. RunGradients is the usual path: it takes
 * a Frame description with raw samples, prepares a sentinel-filled output and calls the entry
 * point for the sample type. The last two tests go to the AVX2 code directly and are skipped on
 * processors without it; there the plain form, or ordinary integer division, supplies the expected
 * values. The tests share no state, and the samples drawn here use fixed seeds, so a failure
 * repeats.
 */
#include "isp/demosaic/gradients/demosaic_gradients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isp/demosaic/demosaic_cases.h"
#include "isp/demosaic/demosaic_oracle.h"
#include "isp/demosaic/gradients/gradients_row.h"

namespace vandrel {
namespace {

using demosaic_oracle::Case;
using demosaic_oracle::Frame;

// The branch that does not fit T is discarded without being instantiated, which lets the byte and
// ushort calls stand side by side with differently typed pointers.
template <typename T>
std::vector<T> RunGradients(const Frame& f, const std::vector<T>& raw) {
    // Pitch counts samples of T, not bytes. A sample the demosaic leaves unwritten keeps the
    // sentinel and so shows up when whole buffers are compared.
    std::vector<T> out(f.Pitch<T>() * f.height, demosaic_oracle::Sentinel<T>());
    const uint8_t* map = BayerChannelMapFor(f.bgr);
    if constexpr (sizeof(T) == 1) {
        DemosaicGradientsByte(f.code, map, f.width, f.height, raw.data(), out.data(), f.depth,
                              f.channels, f.upsideDown);
    } else {
        DemosaicGradientsUshort(f.code, map, f.width, f.height, raw.data(), out.data(), f.depth,
                                f.channels, f.upsideDown);
    }
    return out;
}

TEST(ChooseGradients, ThresholdIsMinimumPlusHalfTheMaximum) {
    struct Example {
        int32_t g[8];
        uint32_t chosen;
    };
    // A gradient equal to the threshold is chosen: in the third row T = 4 + (7 >> 1) = 7 and the 7
    // itself passes. In the last row T = 1 + (9 >> 1) = 5, so entries 0, 1, 3, 4 and 6 give 1 + 2
    // + 8 + 16 + 64 = 0x5B.
    const Example examples[] = {
        {{0, 10, 10, 10, 10, 10, 10, 10}, 0x01},   // T = 5: only N
        {{10, 10, 10, 10, 10, 10, 10, 10}, 0xFF},  // T = 15
        {{4, 6, 6, 6, 6, 6, 6, 7}, 0xFF},          // T = 7
        {{9, 9, 9, 9, 9, 9, 9, 0}, 0x80},          // T = 4: only SW
        {{3, 1, 8, 5, 4, 6, 2, 9}, 0x5B},          // T = 5: N, E, S, NE, NW
    };
    for (const Example& e : examples) EXPECT_EQ(ChooseGradients(e.g), e.chosen);
}

TEST(DemosaicGradients, MatchesTheOracle) {
    for (const Case& c : demosaic_oracle::SmallFrameCases({10, 12, 16})) {
        const auto raw = demosaic_oracle::CaseRaw<uint16_t>(c);
        ASSERT_EQ(RunGradients(c.frame, raw), demosaic_oracle::Gradients(c.frame, raw)) << c.Name();
    }
    for (const Case& c : demosaic_oracle::SmallFrameCases({8})) {
        const auto raw = demosaic_oracle::CaseRaw<uint8_t>(c);
        ASSERT_EQ(RunGradients(c.frame, raw), demosaic_oracle::Gradients(c.frame, raw)) << c.Name();
    }
}

TEST(DemosaicGradients, FlatFramesStayFlat) {
    // Equal samples give gradients of 0 and therefore a threshold of 0. Since equality counts as
    // chosen, there are still directions to average over.
    for (int v : {0, 1, 3, 777, 4095}) {
        for (int code = 0; code < 4; ++code) {
            const Frame f{code, 8, 9, 12, 3, true, false};
            const auto out = RunGradients(f, std::vector<uint16_t>(72, static_cast<uint16_t>(v)));
            // Only the 3 * 8 colour samples of each row are compared; padding up to the pitch
            // would hold filler, not v.
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < 3 * f.width; ++x)
                    ASSERT_EQ(out[f.Pitch<uint16_t>() * y + x], v) << v << " code " << code;
        }
    }
}

TEST(DemosaicGradients, OneChosenDirectionGivesThatDirectionsTerms) {
    // A red site of code 1 at (4, 4) in a 9 x 9 frame: a ramp of 100 per column,
    // greens 50 higher, rows 6 and below 300 higher. Gradients: N 0, NE and NW
    // 600, S 600, SW 550, E and W 800, SE 1050; T = 525 chooses N alone.
    std::vector<uint16_t> raw(81);
    const Frame f{1, 9, 9, 12, 3, false, true};
    // The step at row 6 is what separates south from north: without it S would be 0 like N and
    // both would be chosen. The smallest gradient after N is then SW with 550, just above T = 525.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            raw[y * 9 + x] =
                static_cast<uint16_t>(100 * x + (f.Site(x, y) == 1 ? 50 : 0) + (y >= 6 ? 300 : 0));
    const auto out = RunGradients(f, raw);
    ASSERT_EQ(out, demosaic_oracle::Gradients(f, raw));
    // Green = C + r(0,-1) - ((C + r(0,-2)) >> 1) = 400 + 450 - 400; blue =
    // C + ((r(-1,-1) + r(1,-1)) >> 1) - 400 = 400.
    EXPECT_EQ(out[f.Offset<uint16_t>(4, 4) + 1], 450);
    // The two diagonal samples in the row above are 300 and 500; their mean is 400, the same as C.
    EXPECT_EQ(out[f.Offset<uint16_t>(4, 4) + 2], 400);
}

TEST(DemosaicGradients, GreensOfRedAndBlueRowsSwapTheirChannels) {
    // Code 1: (5, 4) is green in a red row, (12, 13) green in a blue row. Both get
    // the same 5 x 5 neighbourhood.
    const int w = 20, h = 20;
    auto raw = isp_test::RandomSamples<uint16_t>(w * h, 4095, 21);
    // The source covers columns 3 to 7 and rows 2 to 6, the target columns 10 to 14 and rows 11 to
    // 15. They do not overlap, so copying in place never reads a changed sample.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) raw[(13 + dy) * w + 12 + dx] = raw[(4 + dy) * w + 5 + dx];
    const Frame f{1, w, h, 12, 3, false, true};
    const auto out = RunGradients(f, raw);
    // In a red row the left and right neighbours of a green are red, in a blue row they are blue.
    // Identical samples must therefore give the same two values with channels 0 and 2 exchanged,
    // and the same green.
    const uint16_t* redRow = &out[f.Offset<uint16_t>(5, 4)];
    const uint16_t* blueRow = &out[f.Offset<uint16_t>(12, 13)];
    EXPECT_EQ(redRow[0], blueRow[2]);
    EXPECT_EQ(redRow[2], blueRow[0]);
    EXPECT_EQ(redRow[1], blueRow[1]);
}

TEST(DemosaicGradients, ChannelOrderOnlyMovesRedAndBlue) {
    const int w = 11, h = 12;
    const auto raw = isp_test::RandomSamples<uint8_t>(w * h, 255, 4);
    for (int code = 0; code < 4; ++code) {
        const Frame rgb{code, w, h, 8, 4, false, false}, bgr{code, w, h, 8, 4, true, false};
        const auto a = RunGradients(rgb, raw), b = RunGradients(bgr, raw);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = rgb.Offset<uint8_t>(x, y);
                ASSERT_EQ(a[i], b[i + 2]);
                ASSERT_EQ(a[i + 1], b[i + 1]);
                ASSERT_EQ(a[i + 2], b[i]);
                // The fourth byte takes no part in the colour swap and is expected to be the same
                // constant at each pixel.
                ASSERT_EQ(a[i + 3], 0xA5);
            }
    }
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

TEST(DemosaicGradients, VectorFormGivesThePlainResult) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    uint32_t seed = 100;
    // Widths around the vectors' 16 and 32 pixels, and several whole steps.
    for (int w : {18, 19, 33, 50, 67, 100, 131}) {
        for (int code = 0; code < 4; ++code) {
            // Bit 0 of the variant picks four channels, and for bytes the flipped row order too;
            // bit 1 picks the channel order. The height grows along with it, so odd and even
            // heights both occur.
            for (int variant = 0; variant < 4; ++variant) {
                const int h = 7 + variant;
                const int c = variant & 1 ? 4 : 3;
                const bool bgr = variant & 2;
                for (uint32_t range : {3u, 255u}) {
                    const auto raw8 = isp_test::RandomSamples<uint8_t>(w * h, range, seed++);
                    const uint8_t* map = BayerChannelMapFor(bgr);
                    // Both outputs start with the same filler, so the whole-buffer comparison also
                    // catches a form that writes where the other does not.
                    std::vector<uint8_t> plain(BytePitch(w, c) * h, 7), wide(plain);
                    DemosaicGradientsByteTier(SimdTier::Plain, code, map, w, h, raw8.data(),
                                              plain.data(), 8, c, variant & 1);
                    DemosaicGradientsByteTier(SimdTier::Avx2, code, map, w, h, raw8.data(),
                                              wide.data(), 8, c, variant & 1);
                    ASSERT_EQ(plain, wide) << w << " code " << code << " variant " << variant;
                }
                for (uint32_t range : {3u, 4095u, 65535u}) {
                    const int depth = range == 65535 ? 16 : 12;
                    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, range, seed++);
                    const uint8_t* map = BayerChannelMapFor(bgr);
                    std::vector<uint16_t> plain(UshortPitch(w, c) * h, 7), wide(plain);
                    DemosaicGradientsUshortTier(SimdTier::Plain, code, map, w, h, raw.data(),
                                                plain.data(), depth, c, false);
                    DemosaicGradientsUshortTier(SimdTier::Avx2, code, map, w, h, raw.data(),
                                                wide.data(), depth, c, false);
                    ASSERT_EQ(plain, wide) << w << " code " << code << " range " << range;
                }
            }
        }
    }
}

// The byte form divides by the count of chosen directions with a multiplication:
// every numerator its sums can reach, every count.
TEST(DemosaicGradients, VectorDivisionTruncatesLikeThePlainOne) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    for (int16_t n = 1; n <= 8; ++n) {
        // The last start is 4081, whose sixteenth lane would be 4096; the min below holds it at
        // 4095.
        for (int start = -4095; start <= 4095; start += 16) {
            int16_t x[16], counts[16], q[16];
            for (int i = 0; i < 16; ++i) {
                x[i] = static_cast<int16_t>(std::min(start + i, 4095));
                counts[i] = n;
            }
            DivideByCountsAvx2(x, counts, q);
            // C++ division truncates toward zero, so -7 / 2 must give -3, where an arithmetic
            // shift would give -4.
            for (int i = 0; i < 16; ++i) ASSERT_EQ(q[i], x[i] / n) << x[i] << " / " << n;
        }
    }
}

}  // namespace
}  // namespace vandrel
