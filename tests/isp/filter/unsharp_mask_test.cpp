/*
 * Checks unsharp masking from its parts up to the whole filter: strength factor, blur weights, the
 * separable blur, the sharpening rule, and the in-place call that blurs a frame into scratch and
 * adds back the scaled difference. The plain blur is held against a double-precision model written
 * here, and the vector forms are then held against the plain ones, sample for sample. Tests that
 * need AVX2 skip themselves, or skip just that form, when HaveAvx2 says no. Random frames come
 * from fixed seeds, so a failure repeats.
 */
#include "isp/filter/unsharp_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/filter/usm_blur.h"

namespace vandrel {
namespace {

// The switches are normally read when the library loads.
bool HaveAvx2() {
    InitSimdSwitches();
    return g_simdAvx2;
}

// Samples per 16-bit row, rounded up to an even count: 23 pixels of 3 channels are 69 samples,
// stride 70.
size_t Stride16(int w, int c) {
    return (static_cast<size_t>(c) * w + 1) & ~size_t{1};
}
// Samples per 8-bit row, rounded up to a multiple of four: 33 pixels of 3 channels are 99 samples,
// stride 100.
size_t Stride8(int w, int c) {
    return (static_cast<size_t>(c) * w + 3) & ~size_t{3};
}

template <typename T>
std::vector<T> RandomFrame(size_t n, int maxValue, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(0, maxValue);
    std::vector<T> v(n);
    for (auto& s : v) s = static_cast<T>(dist(rng));
    return v;
}

// The blur as plainly described: double sums over the taps inside the image,
// renormalised, rounded to nearest.
template <typename T>
std::vector<T> ReferenceBlur(const std::vector<T>& src, int w, int h, int c, size_t stride, int r) {
    // Radius r uses 2r + 1 taps, with the centre at index r. Padding samples of the result stay 0
    // because only the w * c image samples of a row are written, so callers must leave the padding
    // out when they compare.
    const int n = 2 * r + 1;
    double wt[kBlurMaxTaps];
    CalcBlurWeights(wt, n);
    std::vector<T> tmp(src.size()), dst(src.size());
    // One direction of the separable blur. Storing into T rounds the result, so the second pass
    // works on whole samples, not on the exact sums.
    auto pass = [&](const std::vector<T>& in, std::vector<T>& out, bool vertical) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < c; ++ch) {
                    double sum = 0, ws = 0;
                    const int pos = vertical ? y : x;
                    const int len = vertical ? h : w;
                    for (int j = pos - r; j <= pos + r; ++j) {
                        // Taps outside the image are dropped instead of repeating the edge;
                        // dividing by the weight sum `ws` of the remaining taps keeps a flat area
                        // flat up to the border.
                        if (j < 0 || j >= len) continue;
                        const int xx = vertical ? x : j, yy = vertical ? j : y;
                        sum += wt[j - pos + r] * in[yy * stride + xx * c + ch];
                        ws += wt[j - pos + r];
                    }
                    // Halves round up: 54.5 becomes 55.
                    out[y * stride + x * c + ch] = static_cast<T>(std::floor(sum / ws + 0.5));
                }
    };
    // The horizontal pass must come first: the rounding between the passes means the other order
    // could give different samples.
    pass(src, tmp, false);
    pass(tmp, dst, true);
    return dst;
}

// The factor counts 128ths, strength * 128 / 100: 50 gives 64, and 1 gives 1.28, kept as 1.
TEST(UsmFactor, FromStrength) {
    EXPECT_EQ(UsmFactor(0), 0);
    EXPECT_EQ(UsmFactor(1), 1);
    EXPECT_EQ(UsmFactor(50), 64);
    EXPECT_EQ(UsmFactor(100), 128);
    EXPECT_EQ(UsmFactor(500), 640);
}

// The 3 and 7 tap weights checked here are exact binary fractions, so they are compared with plain
// equality. For 21 taps the ratio of two neighbouring weights cancels the normalising divisor,
// which lets sigma be checked by itself.
TEST(CalcBlurWeights, FixedRowsAndNormalisedGaussian) {
    double w[kBlurMaxTaps];
    CalcBlurWeights(w, 3);
    EXPECT_EQ(w[0], 0.25);
    EXPECT_EQ(w[1], 0.5);
    CalcBlurWeights(w, 7);
    EXPECT_EQ(w[0], 0.03125);
    EXPECT_EQ(w[3], 0.28125);
    CalcBlurWeights(w, 21);
    double sum = 0;
    for (int i = 0; i < 21; ++i) sum += w[i];
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(w[0], w[20]);
    EXPECT_GT(w[10], w[9]);
    // sigma = (10 - 1) * 0.3 + 0.8 = 3.5
    EXPECT_NEAR(w[9] / w[10], std::exp(-1.0 / (2 * 3.5 * 3.5)), 1e-12);
}

// The blurred value is given directly, so the rule is tested without running a blur. The result is
// source + ((source - blurred) * factor >> 7), clamped to the depth, and it applies only when the
// difference exceeds the threshold.
struct SharpenCase {
    uint32_t strength;
    uint32_t threshold;
    int source;
    int blurred;
    int expect;
};

// For strength 50 the factor is 64: a difference of -1 gives -64 >> 7 = -1 and so 999, while +1
// gives 64 >> 7 = 0 and leaves 1000. At strength 1, 1000 * 1 >> 7 = 7 gives 1007. At strength 500
// a difference of 1000 adds 5000, which is clamped to 4095.
TEST(SharpenPass, RuleOnSingleSamplesBothForms) {
    const SharpenCase cases[] = {
        {100, 0, 1000, 900, 1100},  {100, 0, 1000, 1100, 900},   // the difference once
        {50, 0, 1000, 1001, 999},   {50, 0, 1000, 999, 1000},    // flooring shift
        {100, 20, 1000, 980, 1000}, {100, 20, 1000, 979, 1021},  // threshold 20 vs 21
        {500, 0, 4000, 3000, 4095}, {500, 0, 100, 1000, 0},      // clamps at depth 12
        {1, 0, 1000, 0, 1007},
    };
    for (const auto& tc : cases) {
        // 40 samples of one channel, so the vector form does whole vectors and a tail.
        const int w = 40;
        std::vector<uint16_t> s(w, tc.source), b(w, tc.blurred);
        for (bool vec : {false, true}) {
            if (vec && !HaveAvx2()) continue;
            // None of the expected values is 7, so a sample that a form fails to write is caught.
            std::vector<uint16_t> f(w, 7);
            const int k = UsmFactor(tc.strength);
            if (vec)
                ASSERT_TRUE(ApplyUsmUshortAvx2(s.data(), b.data(), f.data(), w, 1, 1, 1, 12, k,
                                               tc.threshold));
            else
                SharpenPassUshort(s.data(), b.data(), f.data(), w, 1, 1, 1, 12, k, tc.threshold);
            for (int i = 0; i < w; ++i)
                ASSERT_EQ(f[i], tc.expect) << "strength " << tc.strength << " vector " << vec;
        }
    }
}

TEST(Blur, OnePixelWideFrameUsesOnlyTheTapsInside) {
    const int h = 9;
    std::vector<uint16_t> src(h * 2), tmp(h * 2), dst(h * 2);  // stride 2 for c = 1, w = 1
    // Only even elements hold pixels; the odd ones are the row padding.
    for (int y = 0; y < h; ++y) src[y * 2] = static_cast<uint16_t>(y * 100);
    const BlurKernel k = MakeBlurKernel(2);
    // With width 1 the horizontal pass has just its centre tap inside, and renormalising returns
    // the sample unchanged, so the result shows the vertical pass alone.
    BlurUshort(k, src.data(), tmp.data(), dst.data(), 1, h, 1, 2, false);
    const auto ref = ReferenceBlur(src, 1, h, 1, 2, 2);
    for (int y = 0; y < h; ++y) EXPECT_EQ(dst[y * 2], ref[y * 2]) << y;
    // Top: (0 * 0.375 + 100 * 0.25 + 200 * 0.0625) / 0.6875 = 54.5 -> 55.
    EXPECT_EQ(dst[0], 55);
    // Row 4 has all five taps inside, and symmetric weights over a linear ramp give back the
    // middle value.
    EXPECT_EQ(dst[4 * 2], 400);
}

// Radii 1 to 3 must match the model exactly, with no tolerance, even on full-range 16-bit noise.
TEST(Blur, MatchesThePlainDoubleFormulaForTheFixedWeights) {
    for (int r = 1; r <= 3; ++r) {
        for (int c : {1, 3, 4}) {
            const int w = 23, h = 11;
            const size_t stride = Stride16(w, c);
            auto src = RandomFrame<uint16_t>(stride * h, 65535, 10 * r + c);
            std::vector<uint16_t> tmp(src.size()), dst(src.size());
            BlurUshort(MakeBlurKernel(r), src.data(), tmp.data(), dst.data(), w, h, c, stride,
                       false);
            const auto ref = ReferenceBlur(src, w, h, c, stride, r);
            for (int y = 0; y < h; ++y)
                for (size_t i = 0; i < static_cast<size_t>(w) * c; ++i)
                    ASSERT_EQ(dst[y * stride + i], ref[y * stride + i]) << r << "/" << c;
        }
    }
}

// The larger radii are allowed a small error. Eight steps of 65535 come to only about 0.03 of an
// 8-bit step, so the 1 allowed for bytes covers a value near a half that rounds the other way.
TEST(Blur, GaussianRadiiStayWithinQuantisationOfTheDoubleFormula) {
    for (int r : {4, 7, 10}) {
        const int w = 45, h = 30, c = 3;
        const size_t s16 = Stride16(w, c), s8 = Stride8(w, c);
        auto src16 = RandomFrame<uint16_t>(s16 * h, 65535, r);
        auto src8 = RandomFrame<uint8_t>(s8 * h, 255, r);
        std::vector<uint16_t> t16(src16.size()), d16(src16.size());
        std::vector<uint8_t> t8(src8.size()), d8(src8.size());
        const BlurKernel k = MakeBlurKernel(r);
        BlurUshort(k, src16.data(), t16.data(), d16.data(), w, h, c, s16, false);
        BlurByte(k, src8.data(), t8.data(), d8.data(), w, h, c, s8, false);
        const auto ref16 = ReferenceBlur(src16, w, h, c, s16, r);
        const auto ref8 = ReferenceBlur(src8, w, h, c, s8, r);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * c; ++i) {
                ASSERT_NEAR(d16[y * s16 + i], ref16[y * s16 + i], 8) << r;
                ASSERT_NEAR(d8[y * s8 + i], ref8[y * s8 + i], 1) << r;
            }
    }
}

// The widths include 1 and 17, which at radius 10 are narrower than the 21 taps, so no pixel of
// such a row has all its horizontal taps inside. Height 25 still leaves rows 10 to 14 with every
// vertical tap.
TEST(Blur, VectorFormGivesThePlainResult) {
    if (!HaveAvx2()) GTEST_SKIP() << "no AVX2";
    for (int r : {1, 2, 5, 10}) {
        for (int c : {1, 3, 4}) {
            for (int w : {1, 17, 64, 101}) {
                const int h = 25;
                const size_t s16 = Stride16(w, c), s8 = Stride8(w, c);
                auto a16 = RandomFrame<uint16_t>(s16 * h, 65535, w + r);
                auto a8 = RandomFrame<uint8_t>(s8 * h, 255, w + c);
                std::vector<uint16_t> t16(a16.size()), p16(a16.size()), v16(a16.size());
                std::vector<uint8_t> t8(a8.size()), p8(a8.size()), v8(a8.size());
                const BlurKernel k = MakeBlurKernel(r);
                // Both forms share one intermediate buffer, so the vector run starts with the
                // plain run's samples in it and has to write its own before reading them.
                BlurUshort(k, a16.data(), t16.data(), p16.data(), w, h, c, s16, false);
                BlurUshort(k, a16.data(), t16.data(), v16.data(), w, h, c, s16, true);
                BlurByte(k, a8.data(), t8.data(), p8.data(), w, h, c, s8, false);
                BlurByte(k, a8.data(), t8.data(), v8.data(), w, h, c, s8, true);
                ASSERT_EQ(p16, v16) << r << "/" << c << "/" << w;
                ASSERT_EQ(p8, v8) << r << "/" << c << "/" << w;
            }
        }
    }
}

// The fixed 14 goes with the 16383 maximum of the random 16-bit frames. The initialiser is
// positional, so it depends on the member order of UsmParams.
UsmParams Params(uint32_t strength, int radius, uint32_t threshold, uint8_t c, bool simd,
                 uint32_t outputFormat = 0) {
    return UsmParams{strength, radius, threshold, c, 14, outputFormat, simd};
}

// Formats 3 and 4 sharpen only channel 0 of each pixel; the others here sharpen the first three.
// Layout{3, 4} therefore changes only samples with i % 3 == 0.
TEST(ApplyUsm, VectorAndPlainFormsAgreeAndLeaveTheFourthChannelAndPads) {
    if (!HaveAvx2()) GTEST_SKIP() << "no AVX2";
    struct Layout {
        uint8_t c;
        uint32_t outputFormat;
    };
    for (const Layout l : {Layout{1, 3}, Layout{3, 0}, Layout{4, 2}, Layout{3, 4}}) {
        for (int w : {7, 33, 130}) {
            const int h = 19;
            const size_t s16 = Stride16(w, l.c), s8 = Stride8(w, l.c);
            const auto in16 = RandomFrame<uint16_t>(s16 * h, 16383, w * l.c);
            const auto in8 = RandomFrame<uint8_t>(s8 * h, 255, w + l.c);
            auto plain16 = in16, vec16 = in16;
            auto plain8 = in8, vec8 = in8;
            // One scratch serves all four calls, 16-bit and 8-bit alike, so no result may depend
            // on what an earlier call left in it.
            UsmScratch scratch;
            ApplyUsmUshort(Params(300, 3, 5, l.c, false, l.outputFormat), scratch, plain16.data(),
                           w, h);
            ApplyUsmUshort(Params(300, 3, 5, l.c, true, l.outputFormat), scratch, vec16.data(), w,
                           h);
            ApplyUsmByte(Params(300, 3, 5, l.c, false, l.outputFormat), scratch, plain8.data(), w,
                         h);
            ApplyUsmByte(Params(300, 3, 5, l.c, true, l.outputFormat), scratch, vec8.data(), w, h);
            ASSERT_EQ(plain16, vec16);
            ASSERT_EQ(plain8, vec8);
            ASSERT_NE(plain16, in16);
            const int sharpened = (l.outputFormat == 3 || l.outputFormat == 4) ? 1 : 3;
            for (int y = 0; y < h; ++y) {
                // Runs over the whole stride to reach the padding too: width 7 with 3 channels has
                // 21 samples, so element 21 of the 22 must keep its input. Checking the vector
                // output is enough, as it already equals the plain one.
                for (size_t i = 0; i < s16; ++i) {
                    const bool untouched =
                        i >= static_cast<size_t>(w) * l.c || static_cast<int>(i % l.c) >= sharpened;
                    if (untouched) {
                        ASSERT_EQ(vec16[y * s16 + i], in16[y * s16 + i]);
                    }
                }
                for (size_t i = 0; i < s8; ++i) {
                    const bool untouched =
                        i >= static_cast<size_t>(w) * l.c || static_cast<int>(i % l.c) >= sharpened;
                    if (untouched) {
                        ASSERT_EQ(vec8[y * s8 + i], in8[y * s8 + i]);
                    }
                }
            }
        }
    }
}

TEST(ApplyUsm, StrengthZeroLeavesTheFrameAndSharpeningUsesThisFramesBlur) {
    const int w = 16, h = 16;
    std::vector<uint16_t> frame(w * h, 1000);
    frame[8 * w + 8] = 3000;
    UsmScratch scratch;
    auto same = frame;
    ApplyUsmUshort(Params(0, 2, 0, 1, true), scratch, same.data(), w, h);
    EXPECT_EQ(same, frame);

    // A flat frame after a busy one: the blur is made afresh, so nothing changes.
    auto busy = RandomFrame<uint16_t>(w * h, 16383, 1);
    ApplyUsmUshort(Params(200, 2, 0, 1, false), scratch, busy.data(), w, h);
    std::vector<uint16_t> flat(w * h, 500);
    ApplyUsmUshort(Params(200, 2, 0, 1, false), scratch, flat.data(), w, h);
    EXPECT_EQ(flat, std::vector<uint16_t>(w * h, 500));

    // A lone bright sample is raised, its neighbours lowered.
    ApplyUsmUshort(Params(100, 1, 0, 1, false), scratch, frame.data(), w, h);
    // At radius 1 the blur of the bright sample is 1500, so it rises by 1500 to 4500. Its right
    // neighbour blurs to 1250 and falls by 250 to 750. The corner is out of reach and keeps 1000.
    EXPECT_GT(frame[8 * w + 8], 3000);
    EXPECT_LT(frame[8 * w + 9], 1000);
    EXPECT_EQ(frame[0], 1000);
}

TEST(UsmScratch, FailedReservationReportsFalse) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer aborts on an impossible allocation";
#endif
    UsmScratch scratch;
    // This reservation has to succeed first, so that the non-null source after the failed one
    // shows that the images were kept.
    EXPECT_TRUE(scratch.Reserve(4096));
    EXPECT_FALSE(scratch.Reserve(size_t{1} << 62));
    EXPECT_NE(scratch.source(), nullptr);  // the earlier images stay
}

}  // namespace
}  // namespace vandrel
