/*
 * Checks the clarity factor, the variance of the luma within a window, against a plain two-pass
 * computation and against small images worked out by hand. Reference takes the luma as a function,
 * so one loop serves grey, byte colour and word colour data. A refused request returns -1, which
 * cannot be confused with the 0 of a flat window. The last test holds the AVX2 sums to the plain
 * ones, first directly and then through the whole calculation.
 */
#include "isp/measure/clarity_factor.h"

#include "isp/measure/clarity_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

// The definition, two passes in double precision, as a reference.
template <typename Sample, typename Luma>
double Reference(const Sample* image, size_t pitch, uint32_t spp, uint32_t x, uint32_t y,
                 uint32_t ww, uint32_t wh, Luma luma) {
    // The pitch counts samples, not bytes, because it is added to a Sample pointer. The mean must
    // be complete before the second pass can take deviations from it.
    double sum = 0;
    for (uint32_t j = 0; j < wh; ++j)
        for (uint32_t i = 0; i < ww; ++i) sum += luma(image + (y + j) * pitch + (x + i) * spp);
    const double mean = sum / ww / wh;
    double sq = 0;
    for (uint32_t j = 0; j < wh; ++j)
        for (uint32_t i = 0; i < ww; ++i) {
            const double d = luma(image + (y + j) * pitch + (x + i) * spp) - mean;
            sq += d * d;
        }
    return sq / ww / wh;
}

// Each product is truncated before the sum, so up to three fractions are lost: 255 in every sample
// gives 76 + 149 + 29 = 254.
double ByteLuma(const uint8_t* p) {
    return static_cast<uint32_t>(p[2] * 0.299) + static_cast<uint32_t>(p[1] * 0.587) +
           static_cast<uint32_t>(p[0] * 0.114);
}
// Truncates once, after the sum, unlike the byte form. Blue 1, green 1, red 3 give 1.598 and so 1,
// where truncating each product would give 0.
double WordLuma(const uint16_t* p) {
    return static_cast<uint32_t>((0.587 * p[1] + 0.299 * p[2]) + 0.114 * p[0]) & 0xFFFF;
}

TEST(Clarity, UniformWindowIsZeroAndWindowLimits) {
    std::vector<uint8_t> grey(100 * 50, 77);
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 0, 0, 100, 50, false), 0.0);
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 0, 0, 1, 10, false), -1.0) << "width 1";
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 0, 0, 10, 1, false), -1.0) << "height 1";
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 90, 40, 10, 10, false), 0.0)
        << "reaching the edge";
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 91, 0, 10, 10, false), -1.0);
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 0, 41, 10, 10, false), -1.0);
    EXPECT_EQ(CalcClarityFactor(grey.data(), 8, 100, 50, 0xFFFFFFFFu, 0, 2, 2, false), -1.0)
        << "x + width must not wrap";
    EXPECT_EQ(CalcClarityFactor(nullptr, 8, 100, 50, 0, 0, 10, 10, false), -1.0);
    EXPECT_EQ(CalcClarityFactorByte(grey.data(), 2, 10, 10, 0, 0, 2, 2, false), -1.0);
}

TEST(Clarity, BitsPerPixelTable) {
    std::vector<uint16_t> image(8 * 4 * 4, 1000);  // large enough for every layout
    // In layouts where the pixels are otherwise alike, this sample alone lifts the variance above
    // zero: as 16-bit blue it raises the first luma from about 1000 to 1228.
    image[0] = 3000;                               // one different sample in the first pixel
    const struct {
        int bits;
        bool accepted;
    } cases[] = {{8, true},   {16, true},  {24, true},  {32, true}, {30, true},  {33, true},
                 {36, true},  {42, true},  {48, true},  {64, true}, {40, false}, {0, false},
                 {12, false}, {-8, false}, {96, false}, {31, false}};
    for (const auto& c : cases) {
        const double v = CalcClarityFactor(image.data(), c.bits, 4, 4, 0, 0, 4, 4, false);
        if (c.accepted)
            EXPECT_GT(v, 0.0) << c.bits;
        else
            EXPECT_EQ(v, -1.0) << c.bits;
    }
}

TEST(Clarity, MatchesTheDefinitionForEveryLayout) {
    std::mt19937 rng(11);
    // The odd width pads the rows: 23 grey bytes take 24, 69 colour bytes take 72. The window
    // starts off the origin, so a wrong pitch or offset reads other random values.
    const uint32_t w = 23, h = 17, x = 3, y = 4, ww = 15, wh = 11;
    for (uint32_t spp : {1u, 3u, 4u}) {
        const size_t bytePitch = (w * spp + 3) / 4 * 4, wordPitch = (w * spp + 1) / 2 * 2;
        std::vector<uint8_t> bytes(bytePitch * h);
        std::vector<uint16_t> words(wordPitch * h);
        for (auto& v : bytes) v = static_cast<uint8_t>(rng());
        for (auto& v : words) v = static_cast<uint16_t>(rng());
        const double byteRef =
            spp == 1 ? Reference(bytes.data(), bytePitch, 1, x, y, ww, wh,
                                 [](const uint8_t* p) { return static_cast<double>(p[0]); })
                     : Reference(bytes.data(), bytePitch, spp, x, y, ww, wh, ByteLuma);
        const double wordRef =
            spp == 1 ? Reference(words.data(), wordPitch, 1, x, y, ww, wh,
                                 [](const uint16_t* p) { return static_cast<double>(p[0]); })
                     : Reference(words.data(), wordPitch, spp, x, y, ww, wh, WordLuma);
        const double byteV = CalcClarityFactorByte(bytes.data(), spp, w, h, x, y, ww, wh, false);
        const double wordV = CalcClarityFactorUshort(words.data(), spp, w, h, x, y, ww, wh, false);
        // The tolerance is relative because the size of the result varies widely: random 16-bit
        // grey samples have a variance near 3.6e8.
        EXPECT_NEAR(byteV, byteRef, byteRef * 1e-12) << spp;
        EXPECT_NEAR(wordV, wordRef, wordRef * 1e-12) << spp;
        EXPECT_GT(byteV, 0);
    }
}

// A 2 x 2 window of two black pixels and two pixels of luma L has the variance
// L^2 / 4: every byte luma entry can be read back exactly.
TEST(Clarity, ByteLumaEntriesAreTheTruncatedProducts) {
    const double weights[3] = {0.114, 0.587, 0.299};  // samples 0, 1, 2: blue, green, red
    for (int sample = 0; sample < 3; ++sample)
        for (uint32_t v = 0; v < 256; ++v) {
            uint8_t image[2 * 12] = {};  // 2 x 2 pixels of 3 bytes, rows of 8 bytes
            image[sample] = static_cast<uint8_t>(v);
            image[8 + 3 + sample] = static_cast<uint8_t>(v);
            const double luma = std::floor(v * weights[sample]);
            // Two pixels at 0 and two at L all lie L / 2 from the mean. Red 255 gives L = 76 and
            // 1444, exact in double, so no tolerance is needed.
            ASSERT_EQ(CalcClarityFactor(image, 24, 2, 2, 0, 0, 2, 2, false), luma * luma / 4)
                << sample << " " << v;
        }
}

TEST(Clarity, WindowRowsAreCountedFromTheBufferStart) {
    // Grey 3 x 4 (rows of 4 bytes): only rows 2 and 3 of the buffer differ.
    std::vector<uint8_t> image = {5, 5, 5, 9, 5, 5, 5, 9, 0, 10, 0, 9, 10, 0, 10, 9};
    EXPECT_EQ(CalcClarityFactor(image.data(), 8, 3, 4, 0, 0, 3, 2, false), 0.0);
    // Covers 0, 10, 10, 0: mean 5, every deviation 5, variance 25. Counting rows from the bottom
    // would land on the fives and give 0.
    EXPECT_EQ(CalcClarityFactor(image.data(), 8, 3, 4, 0, 2, 2, 2, false), 25.0);
}

TEST(Clarity, VectorSumsOfGreyBytesEqualThePlainSums) {
    test::SimdSwitchGuard simd;
    if (!simd.hasAvx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(2);
    std::vector<uint8_t> run(300000);
    for (auto& v : run) v = static_cast<uint8_t>(rng());
    // About 298000 squares of 65025 add up to 1.9e10, past the range of a 32-bit total.
    std::fill(run.begin() + 1000, run.end(), 255);  // long runs of the largest squares
    for (uint32_t start : {0u, 1u, 31u}) {
        // The counts surround the 32-byte vector: nothing, a tail only, one full vector, two and a
        // byte, and a long run with 24 left over.
        for (uint32_t count : {0u, 1u, 31u, 32u, 65u, 299000u}) {
            const ByteMoments a = GreyByteMoments(run.data() + start, count);
            const ByteMoments b = GreyByteMomentsAvx2(run.data() + start, count);
            EXPECT_EQ(a.sum, b.sum) << start << " " << count;
            EXPECT_EQ(a.squares, b.squares) << start << " " << count;
        }
    }
    const uint32_t w = 601, h = 7;
    const std::vector<uint8_t> image(run.begin(), run.begin() + 604 * h);
    // The window starts at byte 607, so it holds 393 random bytes before the run of 255 and its
    // variance is not zero.
    EXPECT_EQ(CalcClarityFactor(image.data(), 8, w, h, 3, 1, 590, 6, true),
              CalcClarityFactor(image.data(), 8, w, h, 3, 1, 590, 6, false));
}

}  // namespace
}  // namespace vandrel
