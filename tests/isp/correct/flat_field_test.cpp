/*
 * Checks flat field correction, which multiplies each pixel by a gain so that an evenly lit scene
 * comes out even. The Calc and Build functions derive the gains from the summed capture, with 4096
 * standing for a factor of 1, and refuse a capture in which a channel is black. The Apply
 * functions multiply, shift right by 12 and limit to the sample range. Vector bodies must match
 * the plain rule bit for bit, and the forms that choose among them return false when no
 * instruction set is available.
 */
#include "isp/correct/flat_field.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "isp/correct/flat_field_blocks.h"
#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

// RGGB with colour-BGR off: red at (0, 0), blue at (1, 1).
constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

// The gain is 4096 x channel sum / (pixel sum x pixel count), truncated: 4096 x 400 / (50 x 4) =
// 8192. The limit of 0xFFFFFFFF >> depth keeps gain x sample within 32 bits: at 12 bits 1048575 x
// 4095 is just below 2^32. The last case divides 0 by 0, and the resulting NaN must also end at
// the limit, since converting it to an integer is undefined.
TEST(FlatField, GainFormulaAndLimit) {
    EXPECT_EQ(CalcFfcGain(12, 100, 400.0, 4.0), 4096u);
    EXPECT_EQ(CalcFfcGain(12, 50, 400.0, 4.0), 8192u);
    EXPECT_EQ(CalcFfcGain(12, 300, 400.0, 4.0), 1365u) << "4096 / 3 truncated";
    EXPECT_EQ(CalcFfcGain(8, 0, 2.0, 4.0), 2048u) << "a zero sum counts as 1";
    EXPECT_EQ(CalcFfcGain(12, 0, 4000.0, 1.0), 1048575u) << "(2^32 - 1) >> 12";
    EXPECT_EQ(CalcFfcGain(16, 1, 1e12, 1.0), 65535u);
    EXPECT_EQ(CalcFfcGain(12, 5, 0.0, 0.0), 1048575u) << "no number: the limit, not garbage";
}

TEST(FlatField, FlatCaptureGivesUnityAndLeavesTheFrame) {
    std::vector<uint32_t> sums(6 * 4, 1000);
    std::vector<uint32_t> gain;
    ASSERT_TRUE(CalcFfcRaw(sums.data(), 6, 4, kRggb, 12, gain));
    ASSERT_EQ(gain.size(), 24u);
    for (uint32_t g : gain) EXPECT_EQ(g, kFfcUnity);
    std::vector<uint16_t> frame(24);
    // The largest sample is 23 x 170 = 3910, within 12 bits, so the depth limit cannot change the
    // frame and unity gain alone is tested.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 170);
    const std::vector<uint16_t> before = frame;
    ApplyFfcUshort(6, 4, frame.data(), 12, gain.data(), false);
    EXPECT_EQ(frame, before);
}

TEST(FlatField, EachPixelIsLiftedToItsChannelMean) {
    // 2 x 2 RGGB: red 100, greens 50 and 150, blue 400.
    const std::vector<uint32_t> sums = {100, 50, 150, 400};  // (0,0), (1,0), (0,1), (1,1)
    std::vector<uint32_t> gain;
    // The greens are averaged together although they sit in different rows: their mean is 100, so
    // 50 is doubled and 150 gets 4096 x 200 / (150 x 2) = 2730.67, cut to 2730.
    ASSERT_TRUE(CalcFfcRaw(sums.data(), 2, 2, kRggb, 12, gain));
    EXPECT_EQ(gain, (std::vector<uint32_t>{4096, 8192, 2730, 4096}));
}

TEST(FlatField, BlackCaptureBuildsNoTable) {
    std::vector<uint32_t> sums = {100, 50, 150, 0};  // blue saw nothing
    std::vector<uint32_t> gain = {1, 2, 3};
    // One black channel is enough to refuse the whole table, and a table from an earlier capture
    // stays in use unchanged.
    EXPECT_FALSE(CalcFfcRaw(sums.data(), 2, 2, kRggb, 12, gain));
    EXPECT_EQ(gain, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(FlatField, ApplyLimitsToTheDepth) {
    std::vector<uint16_t> frame = {4000, 4000, 1000};
    const std::vector<uint32_t> gain = {8192, 4096, 2048};
    ApplyFfcUshort(3, 1, frame.data(), 12, gain.data(), false);
    EXPECT_EQ(frame, (std::vector<uint16_t>{4095, 4000, 500}));
    std::vector<uint8_t> bytes = {200, 100};
    ApplyFfcByte(2, 1, bytes.data(), 8, gain.data(), false);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 100}));
}

TEST(FlatField, MonochromeGainsFromTheWholeFrame) {
    // S = 1200 over P = 4 pixels: gain = 4096 x 1200 / (sum x 4).
    const std::vector<uint32_t> sums = {300, 150, 600, 150};
    std::vector<uint32_t> gain(4, 7);
    ASSERT_TRUE(BuildFfcMono(sums.data(), 2, 2, 12, gain.data()));
    EXPECT_EQ(gain, (std::vector<uint32_t>{4096, 8192, 2048, 8192}));
    const std::vector<uint32_t> dark = {0, 0, 0, 0};
    EXPECT_FALSE(BuildFfcMono(dark.data(), 2, 2, 12, gain.data())) << "an all-black capture";
    EXPECT_EQ(gain, (std::vector<uint32_t>{4096, 8192, 2048, 8192})) << "gains untouched";
    const std::vector<uint32_t> oneLit = {4000, 0, 0, 0};
    // The dark pixels would get 4096 x 4000 / (1 x 4) = 4096000, far above the 12-bit limit of
    // 1048575.
    ASSERT_TRUE(BuildFfcMono(oneLit.data(), 2, 2, 12, gain.data()));
    EXPECT_EQ(gain[1], 1048575u) << "a dark pixel counts as 1 and meets the depth's limit";
}

TEST(FlatField, ThreeChannelGainsAndTheByteLimit) {
    // Two pixels, one frame, position sums (100, 50, 200) and (300, 150, 200).
    const std::vector<uint32_t> sums = {100, 50, 200, 300, 150, 200};
    FlatFieldPlanes rgb, bgr;
    ASSERT_TRUE(CalcFfcRgb(sums.data(), 2, 1, 8, rgb));
    ASSERT_TRUE(CalcFfcRgbBgr(sums.data(), 2, 1, 8, bgr));
    EXPECT_EQ(rgb.red, (std::vector<uint32_t>{8192, 2730}));
    EXPECT_EQ(rgb.green, (std::vector<uint32_t>{8192, 2730}));
    EXPECT_EQ(rgb.blue, (std::vector<uint32_t>{4096, 4096}));
    EXPECT_EQ(bgr.red, rgb.blue) << "BGR order: position 2 is red";
    EXPECT_EQ(bgr.blue, rgb.red);

    // Rows of 8 bytes (2 x 3 padded); a product above 0xFFFFF gives 255.
    std::vector<uint8_t> buffer = {255, 100, 77, 30, 200, 9, 1, 2};
    FlatFieldPlanes g;
    g.width = 2;
    g.height = 1;
    g.red = {8192, 4096};
    g.green = {4096, 8192};
    g.blue = {4096, 8192};
    ApplyFfcRgbByte(2, 1, buffer.data(), 3, g);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{255, 100, 77, 30, 255, 18, 1, 2}));
    ApplyFfcRgbByte(3, 1, buffer.data(), 3, g);
    EXPECT_EQ(buffer[0], 255) << "planes of another size leave the image";
    const std::vector<uint32_t> noGreen = {100, 0, 200, 300, 0, 200};
    EXPECT_FALSE(CalcFfcRgb(noGreen.data(), 2, 1, 8, rgb));
    EXPECT_EQ(rgb.red, (std::vector<uint32_t>{8192, 2730})) << "planes untouched";
}

// Every vector body against the plain rule: depths 8 to 16, lengths that leave
// every possible tail, gains up to the limit.
template <typename Sample>
void CheckBodies(void (*plain)(size_t, Sample*, const uint32_t*, uint32_t),
                 void (*avx2)(size_t, Sample*, const uint32_t*, uint32_t),
                 void (*sse41)(size_t, Sample*, const uint32_t*, uint32_t), bool hasAvx2,
                 bool hasSse41) {
    std::mt19937 rng(5);
    for (uint32_t depth = sizeof(Sample) == 1 ? 8 : 9; depth <= 8 * sizeof(Sample); ++depth) {
        const uint32_t maximum = (1u << depth) - 1, limit = 0xFFFFFFFFu >> depth;
        for (size_t count : {size_t{0}, size_t{1}, size_t{15}, size_t{31}, size_t{32}, size_t{33},
                             size_t{70}, size_t{1000}}) {
            std::vector<Sample> frame(count);
            std::vector<uint32_t> gain(count);
            for (size_t i = 0; i < count; ++i) {
                // Samples are masked to the depth because the gain limit prevents 32-bit overflow
                // only for samples within it. Each seventh gain is the limit itself, which brings
                // the product close to 2^32; the others stay below three times unity and mix
                // limited with unlimited results.
                frame[i] = static_cast<Sample>(rng() & maximum);
                gain[i] = i % 7 == 0 ? limit : rng() % (3 * kFfcUnity);
            }
            std::vector<Sample> expected = frame;
            plain(count, expected.data(), gain.data(), maximum);
            // The bodies are called directly, so CPU support has to be checked here; an
            // instruction the CPU lacks would end the test program.
            if (hasAvx2) {
                std::vector<Sample> v = frame;
                avx2(count, v.data(), gain.data(), maximum);
                ASSERT_EQ(v, expected) << "avx2 depth " << depth << " count " << count;
            }
            if (hasSse41) {
                std::vector<Sample> v = frame;
                sse41(count, v.data(), gain.data(), maximum);
                ASSERT_EQ(v, expected) << "sse4.1 depth " << depth << " count " << count;
            }
        }
    }
}

TEST(FlatField, VectorBodiesEqualThePlainRule) {
    test::SimdSwitchGuard simd;
    CheckBodies<uint16_t>(ApplyFfcPlainUshort, ApplyFfcBlocksUshortAvx2, ApplyFfcBlocksUshortSse41,
                          simd.hasAvx2(), simd.hasSse41());
    CheckBodies<uint8_t>(ApplyFfcPlainByte, ApplyFfcBlocksByteAvx2, ApplyFfcBlocksByteSse41,
                         simd.hasAvx2(), simd.hasSse41());
}

TEST(FlatField, VectorFormsPickTheirSetOrDecline) {
    test::SimdSwitchGuard simd;
    std::vector<uint16_t> frame(7 * 5, 1000);
    std::vector<uint8_t> bytes(7 * 5, 100);
    const std::vector<uint32_t> gain(7 * 5, 6144);
    for (bool avx2 : {true, false}) {
        simd.Pretend(avx2, true);
        // A round needs at least one set that is both switched on and present. Without it the
        // forms would rightly decline and the expectations of true below would fail.
        if (!simd.hasSse41() && !(avx2 && simd.hasAvx2())) continue;
        std::vector<uint16_t> f = frame;
        std::vector<uint8_t> b = bytes;
        EXPECT_TRUE(ApplyFfcUshortAvx2(7, 5, f.data(), 12, gain.data()));
        EXPECT_TRUE(ApplyFfcByteAvx2(7, 5, b.data(), 8, gain.data()));
        EXPECT_EQ(f, std::vector<uint16_t>(35, 1500));
        EXPECT_EQ(b, std::vector<uint8_t>(35, 150));
    }
    simd.Pretend(false, false);
    std::vector<uint16_t> f = frame;
    std::vector<uint8_t> b = bytes;
    EXPECT_FALSE(ApplyFfcUshortAvx2(7, 5, f.data(), 12, gain.data()));
    EXPECT_FALSE(ApplyFfcByteAvx2(7, 5, b.data(), 8, gain.data()));
    EXPECT_EQ(f, frame) << "a declined frame is untouched";
    EXPECT_EQ(b, bytes);
    // The last argument asks for the vector form, but with both sets switched off the call must
    // still correct the frame: 1000 x 6144 / 4096 = 1500.
    ApplyFfcUshort(7, 5, f.data(), 12, gain.data(), true);
    EXPECT_EQ(f, std::vector<uint16_t>(35, 1500)) << "the plain form runs instead";
}

}  // namespace
}  // namespace vandrel
