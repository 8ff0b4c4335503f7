/*
 * Checks that mapping bytes through a 256-entry table gives the same result in the plain and the
 * vector forms, first on the mapping itself and then through the curve and colour stages that are
 * given such a table. The vector tests create a switch guard first, because it reads the
 * processor's features into the global switches that select a form, and restores them at the end.
 */
#include "isp/tone/byte_lut.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/colour/color_transform.h"
#include "isp/simd_switch_guard.h"
#include "isp/tone/apply_curve.h"

namespace vandrel {
namespace {

// The generator is passed by reference and moves on with each call, so tables and runs differ
// while the fixed seeds keep them repeatable.
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

TEST(MapBytes, PlainFormMapsEveryByteOrKeepsTheFourth) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ 0x5A);
    std::vector<uint8_t> run = {0, 1, 2, 3, 250, 251, 252, 253, 9};
    // With the fourth byte kept, indexes 3 and 7 stay. The run of 9 is no multiple of 4, and its
    // last byte, index 8, is still mapped.
    MapBytes(table, run.data(), run.size(), true, false);
    EXPECT_EQ(run, (std::vector<uint8_t>{0x5A, 0x5B, 0x58, 3, 250 ^ 0x5A, 251 ^ 0x5A, 252 ^ 0x5A,
                                         253, 9 ^ 0x5A}));
}

// Each vector form the processor has, named for the failure message.
struct VectorForm {
    const char* name;
    void (*map)(const uint8_t*, uint8_t*, size_t, bool);
};

// Reads the switches as they stand at the call, so it has to run after the guard has set them;
// otherwise a form the processor has could be missing.
std::vector<VectorForm> VectorForms() {
    std::vector<VectorForm> forms;
    if (g_simdAvx2) forms.push_back({"AVX2", byte_lut::MapBytesAvx2});
    if (g_simdAvx512Vbmi) forms.push_back({"AVX-512", byte_lut::MapBytesAvx512});
    return forms;
}

TEST(MapBytes, VectorFormGivesThePlainResult) {
    test::SimdSwitchGuard guard;
    if (VectorForms().empty()) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(3);
    for (const VectorForm& form : VectorForms()) {
        for (int round = 0; round < 4; ++round) {
            const std::vector<uint8_t> table = RandomBytes(256, rng);
            // The lengths lie just below, at and just above multiples of 32 and 64 bytes, so full
            // vectors and leftovers of different sizes occur, as does an empty run.
            for (size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 1000}) {
                for (bool skipFourth : {false, true}) {
                    // Keeping the fourth byte is tested on whole pixels of four: 33 becomes 32 and
                    // 31 becomes 28.
                    const size_t count = skipFourth ? n / 4 * 4 : n;
                    // Bytes past the run stay as they are.
                    std::vector<uint8_t> run = RandomBytes(count + 7, rng);
                    std::vector<uint8_t> plain = run;
                    MapBytes(table.data(), plain.data(), count, skipFourth, false);
                    form.map(table.data(), run.data(), count, skipFourth);
                    ASSERT_EQ(run, plain) << form.name << " " << n << " " << skipFourth;
                }
            }
        }
        // Every value through every part of the table.
        std::vector<uint8_t> all(256);
        for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
        const std::vector<uint8_t> table = RandomBytes(256, rng);
        form.map(table.data(), all.data(), all.size(), false);
        // The input is 0 to 255 in order, so the output must be the table itself.
        EXPECT_EQ(all, table) << form.name;
    }
    // The switch picks the widest form; without AVX-512 the AVX2 one.
    const std::vector<uint8_t> table = RandomBytes(256, rng);
    const std::vector<uint8_t> run = RandomBytes(777, rng);
    std::vector<uint8_t> plain = run;
    MapBytes(table.data(), plain.data(), run.size(), false, false);
    for (bool avx512 : {true, false}) {
        // Pretend can switch a set off but not add one the processor lacks, so without AVX-512
        // both rounds run the same form.
        guard.Pretend(true, true, avx512);
        std::vector<uint8_t> vector = run;
        MapBytes(table.data(), vector.data(), vector.size(), false, true);
        EXPECT_EQ(vector, plain) << avx512;
    }
}

TEST(MapBytes, CurveAndToneStagesGiveTheSameFramesEitherWay) {
    test::SimdSwitchGuard guard;
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(4);
    const std::vector<uint8_t> table = RandomBytes(256, rng);
    for (bool avx512 : {true, false})
        for (uint32_t spp : {1u, 3u, 4u}) {
            guard.Pretend(true, true, avx512);
            for (uint32_t width : {3u, 37u, 64u}) {
                // Rows are padded to 4 bytes: 37 pixels of 3 samples are 111 bytes, pitch 112. The
                // padding is random and compared too.
                const size_t pitch = (width * spp + 3) / 4 * 4;
                const std::vector<uint8_t> frame = RandomBytes(pitch * 3, rng);
                std::vector<uint8_t> plain = frame, vector = frame;
                ApplyCurveByte(table.data(), width, 3, plain.data(), spp, false);
                ApplyCurveByte(table.data(), width, 3, vector.data(), spp, true);
                ASSERT_EQ(vector, plain) << avx512 << " " << spp << " " << width;
                // The colour stage is run here with 3 or 4 samples per pixel, so single-sample
                // frames end with the curve.
                if (spp == 1) continue;
                ColorTransformParamsByte p;
                p.toneLut = table.data();
                p.gamma = 120;
                p.samplesPerPixel = spp;
                // Both stages work in place, so the frames are reset before the second one.
                plain = frame;
                vector = frame;
                ColorTransformByte(p, width, 3, plain.data());
                p.simdEnabled = true;
                ColorTransformByte(p, width, 3, vector.data());
                ASSERT_EQ(vector, plain) << avx512 << " " << spp << " " << width;
            }
        }
}

}  // namespace
}  // namespace vandrel
