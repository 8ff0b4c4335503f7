/*
 * Checks the tone table calculation and the curves that can end it. CalcToneCurveLut applies
 * contrast, brightness, gamma and an optional curve in that order to each input level, for byte or
 * 16-bit tables. The curve comes either from CalcBuiltinCurve, which computes it for a depth, or
 * from the stored BuiltinCurve tables, which ScaleLutToDepth reduces to fewer bits.
 */
#include "isp/tone/tone_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "isp/tone/builtin_curve.h"

namespace vandrel {
namespace {

// Builds a table of 2^depth entries. The helper uses EXPECT_TRUE because the ASSERT macros of
// GoogleTest work only in functions that return void. A supplied curve needs as many entries as
// the table.
std::vector<uint16_t> Lut16(uint8_t depth, int contrast, int brightness, int gamma,
                            const uint16_t* curve = nullptr) {
    std::vector<uint16_t> lut(size_t{1} << depth);
    EXPECT_TRUE(CalcToneCurveLut(lut.data(), depth, contrast, brightness, gamma, curve));
    return lut;
}

std::vector<uint8_t> Lut8(int contrast, int brightness, int gamma, const uint8_t* curve = nullptr) {
    std::vector<uint8_t> lut(256);
    EXPECT_TRUE(CalcToneCurveLut(lut.data(), 8, contrast, brightness, gamma, curve));
    return lut;
}

TEST(ToneCurveLut, NeutralSettingsGiveTheIdentityAtEveryDepth) {
    for (uint8_t depth = 1; depth <= 16; ++depth) {
        const std::vector<uint16_t> lut = Lut16(depth, 0, 0, 100);
        for (uint32_t i = 0; i < lut.size(); ++i) ASSERT_EQ(lut[i], i) << "depth " << int(depth);
    }
    // Gamma is a percentage with 100 as neutral, while contrast and brightness are neutral at 0.
    const std::vector<uint8_t> lut8 = Lut8(0, 0, 100);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(lut8[i], i);
}

struct ToneCase {
    int contrast, brightness, gamma;
    std::vector<std::pair<int, int>> points;  // input -> output at 8 bits
};

TEST(ToneCurveLut, ContrastBrightnessAndGammaExamples) {
    // Contrast spreads levels around 128, which stays put. Brightness 128 matches a gain of 255 /
    // (255 - 128), about 2.008, so 100 gives 200 and 127 already gives 255. Gamma / 100 is the
    // exponent: with 180, level 64 becomes 255 * (64 / 255)^1.8 = 21.2, stored as 21.
    const ToneCase cases[] = {
        {150, 0, 100, {{0, 0}, {64, 26}, {128, 128}, {200, 242}, {255, 255}}},
        {0, -128, 100, {{1, 1}, {100, 50}, {255, 127}}},
        {0, 128, 100, {{1, 2}, {100, 200}, {127, 255}, {128, 255}, {255, 255}}},
        {0, 0, 20, {{0, 0}, {1, 84}, {64, 193}, {128, 222}, {255, 255}}},
        {0, 0, 180, {{0, 0}, {64, 21}, {128, 73}, {255, 255}}},
    };
    for (const ToneCase& c : cases) {
        const std::vector<uint8_t> lut8 = Lut8(c.contrast, c.brightness, c.gamma);
        const std::vector<uint16_t> lut16 = Lut16(8, c.contrast, c.brightness, c.gamma);
        for (auto [in, out] : c.points) {
            EXPECT_EQ(lut8[in], out)
                << c.contrast << "/" << c.brightness << "/" << c.gamma << " at " << in;
            EXPECT_EQ(lut16[in], out);
        }
    }
}

TEST(ToneCurveLut, StepsRunContrastBrightnessGammaThenCurve) {
    // Reference composition from the single-step tables.
    const std::vector<uint16_t> c = Lut16(10, 60, 0, 100);
    const std::vector<uint16_t> b = Lut16(10, 0, -40, 100);
    const std::vector<uint16_t> g = Lut16(10, 0, 0, 150);
    std::vector<uint16_t> curve(1024);
    for (uint32_t i = 0; i < 1024; ++i) curve[i] = static_cast<uint16_t>(1023 - i);
    const std::vector<uint16_t> lut = Lut16(10, 60, -40, 150, curve.data());
    // Chaining the finished tables must match the combined one exactly, so each step has to start
    // from the whole-number result of the step before. Swapping steps would change the values.
    for (uint32_t k = 0; k < 1024; ++k) ASSERT_EQ(lut[k], curve[g[b[c[k]]]]) << k;
}

TEST(ToneCurveLut, RefusesDepthsOutOfRangeAndLimitsSettings) {
    // Prefilled with 7 to show that the refused calls below leave the table alone.
    std::vector<uint16_t> lut(65536, 7);
    EXPECT_FALSE(CalcToneCurveLut(lut.data(), 0, 0, 0, 100, nullptr));
    EXPECT_FALSE(CalcToneCurveLut(lut.data(), 17, 0, 0, 100, nullptr));
    uint8_t lut8[256];
    EXPECT_FALSE(CalcToneCurveLut(lut8, 9, 0, 0, 100, nullptr));
    EXPECT_EQ(lut[0], 7);
    // Brightness 255 would divide by zero; it is limited to the setter's 128.
    EXPECT_EQ(Lut16(12, 0, 255, 100), Lut16(12, 0, 128, 100));
    // Each setting is limited separately: contrast 400 to 150, brightness -400 to -128 and gamma 5
    // to 20.
    EXPECT_EQ(Lut16(12, 400, -400, 5), Lut16(12, 150, -128, 20));
}

TEST(BuiltinCurve, ComputedCurveRisesFromAboutOneStepToFullScale) {
    uint8_t c8[256];
    CalcBuiltinCurve(c8);
    EXPECT_LE(c8[0], 2);
    EXPECT_EQ(c8[255], 255);
    std::vector<uint16_t> c16(65536);
    ASSERT_TRUE(CalcBuiltinCurve(c16.data(), 16));
    // One 8-bit step is 257 at 16 bits; the wide tolerance accepts any start up to 557.
    EXPECT_NEAR(c16[0], 65535 / 255, 300);
    EXPECT_EQ(c16[65535], 65535);
    for (size_t i = 1; i < c16.size(); ++i) ASSERT_GE(c16[i], c16[i - 1]) << i;
    // The 16-bit member at 8 bits gives the byte member's values.
    uint16_t at8[256];
    ASSERT_TRUE(CalcBuiltinCurve(at8, 8));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(at8[i], c8[i]) << i;
    EXPECT_FALSE(CalcBuiltinCurve(c16.data(), 17));
}

TEST(BuiltinCurve, FilmicAndSrgbAreLimitedToTheUnitRange) {
    EXPECT_DOUBLE_EQ(AcesFilmic(0), 0);
    EXPECT_DOUBLE_EQ(AcesFilmic(100), 1);
    EXPECT_NEAR(std::log10(AcesFilmic(0.5)), -0.210202931642463, 1e-12);
    // Small inputs use the straight part of the sRGB curve, with a factor of 12.92; inputs outside
    // 0..1 end at the limits.
    EXPECT_DOUBLE_EQ(SrgbEncode(0.001), 0.01292);
    EXPECT_DOUBLE_EQ(SrgbEncode(2), 1);
    EXPECT_DOUBLE_EQ(SrgbEncode(-1), 0);
}

TEST(BuiltinCurve, SixteenBitTableMeetsTheKnotsAndIsMonotone) {
    const uint8_t* c8 = BuiltinCurve8();
    const uint16_t* c16 = BuiltinCurve16();
    EXPECT_EQ(c8[0], 0);
    EXPECT_EQ(c8[128], 194);
    EXPECT_EQ(c8[255], 255);
    // The factor 257 maps 0..255 exactly onto 0..65535, for positions and values alike: knot 128
    // lies at 32896 and holds 194 * 257 = 49858.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(c16[257 * i], 257 * c8[i]) << i;
    // An interpolation that overshoots between knots would break this order even though every knot
    // is met.
    for (int i = 1; i < 65536; ++i) ASSERT_GE(c16[i], c16[i - 1]) << i;
    // Flat knots (equal neighbours) stay flat in between.
    ASSERT_EQ(c8[0], c8[1]);
    for (int x = 0; x <= 257; ++x) EXPECT_EQ(c16[x], 0) << x;
}

TEST(ScaleLutToDepth, SamplesTheFullDepthCurveAndShiftsIt) {
    std::vector<uint16_t> source(65536);
    for (uint32_t i = 0; i < 65536; ++i) source[i] = static_cast<uint16_t>(65535 - i);
    std::vector<uint16_t> out(4096);
    ASSERT_TRUE(ScaleLutToDepth(out.data(), source.data(), 12));
    // For example, out[1] reads source[16] = 65519, which shifts down to 4094.
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(out[i], source[i << 4] >> 4);
    EXPECT_FALSE(ScaleLutToDepth(out.data(), source.data(), 0));
}

}  // namespace
}  // namespace vandrel
