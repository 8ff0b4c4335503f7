#include "isp/tone/byte_lut.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/colour/color_transform.h"
#include "isp/tone/apply_curve.h"

namespace vandrel {
namespace {

std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

TEST(MapBytes, PlainFormMapsEveryByteOrKeepsTheFourth) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ 0x5A);
    std::vector<uint8_t> run = {0, 1, 2, 3, 250, 251, 252, 253, 9};
    MapBytes(table, run.data(), run.size(), true, false);
    EXPECT_EQ(run, (std::vector<uint8_t>{0x5A, 0x5B, 0x58, 3, 250 ^ 0x5A, 251 ^ 0x5A, 252 ^ 0x5A,
                                         253, 9 ^ 0x5A}));
}

TEST(MapBytes, VectorFormGivesThePlainResult) {
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(3);
    for (int round = 0; round < 4; ++round) {
        const std::vector<uint8_t> table = RandomBytes(256, rng);
        for (size_t n : {0, 1, 31, 32, 33, 100, 1000}) {
            for (bool skipFourth : {false, true}) {
                const size_t count = skipFourth ? n / 4 * 4 : n;
                std::vector<uint8_t> run = RandomBytes(count + 7, rng);  // bytes past the run stay
                std::vector<uint8_t> plain = run;
                MapBytes(table.data(), plain.data(), count, skipFourth, false);
                MapBytes(table.data(), run.data(), count, skipFourth, true);
                ASSERT_EQ(run, plain) << n << " " << skipFourth;
            }
        }
    }
    // Every value through every slice of the table.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> table = RandomBytes(256, rng);
    MapBytes(table.data(), all.data(), all.size(), false, true);
    EXPECT_EQ(all, table);
}

TEST(MapBytes, CurveAndToneStagesGiveTheSameFramesEitherWay) {
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(4);
    const std::vector<uint8_t> table = RandomBytes(256, rng);
    for (uint32_t spp : {1u, 3u, 4u}) {
        for (uint32_t width : {3u, 37u, 64u}) {
            const size_t pitch = (width * spp + 3) / 4 * 4;
            const std::vector<uint8_t> frame = RandomBytes(pitch * 3, rng);
            std::vector<uint8_t> plain = frame, vector = frame;
            ApplyCurveByte(table.data(), width, 3, plain.data(), spp, false);
            ApplyCurveByte(table.data(), width, 3, vector.data(), spp, true);
            ASSERT_EQ(vector, plain) << spp << " " << width;
            if (spp == 1) continue;
            ColorTransformParamsByte p;
            p.toneLut = table.data();
            p.gamma = 120;
            p.samplesPerPixel = spp;
            plain = frame;
            vector = frame;
            ColorTransformByte(p, width, 3, plain.data());
            p.simdEnabled = true;
            ColorTransformByte(p, width, 3, vector.data());
            ASSERT_EQ(vector, plain) << spp << " " << width;
        }
    }
}

}  // namespace
}  // namespace vandrel
