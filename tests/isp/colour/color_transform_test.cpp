/*
 * Runs the colour stage on small interleaved frames in place and checks how its steps combine: the
 * matrix or grey conversion first, then the tone table. A helper builds the matrix tables, an
 * identity tone table and the parameters, and each test changes the few settings it needs before
 * calling the transform. Expected samples are worked by hand, taken from a 64-bit reference, or,
 * for the vector form, produced by the plain form on a copy of the same frame.
 */
#include "isp/colour/color_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/colour/color_matrix.h"
#include "isp/luma_weights.h"

namespace vandrel {
namespace {

// Owns the matrix tables and the tone table that params refers to. params.toneLut points into this
// object's own vector, so the Stage must outlive calls that use its params, and a copy would still
// point at the first object's table.
template <typename Sample>
struct Stage {
    ColorMatrixTables tables;
    std::vector<Sample> tone;
    ColorTransformParams<Sample> params;

    Stage(uint8_t depth, int hue, int saturation, const double* colorMatrix = nullptr,
          bool matrixActive = false)
        : tone(size_t{1} << depth) {
        HsbMatrixParams h;
        h.hue = hue;
        h.saturation = saturation;
        h.colorMatrix = colorMatrix;
        CalcHsbMatrix(h, tables);
        // The table starts as the identity with one entry per value of the depth, 256 for 8 bits
        // and 65536 for 16, so it changes nothing until SetTone is called.
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<Sample>(i);
        params.hue = hue;
        params.saturation = saturation;
        params.matrixActive = matrixActive;
        params.hsbRow0 = tables.hsb;
        params.matrixQ14 = tables.q14;
        params.toneLut = tone.data();
        params.bitDepth = depth;
    }
    // A tone setting that is not neutral, with a LUT that shows it was used.
    void SetTone() {
        // The gamma marks the tone as not neutral. The table is rewritten in place, so toneLut
        // stays valid, and it runs backwards: at 8 bits 10 becomes 245.
        params.gamma = 120;
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<Sample>(tone.size() - 1 - i);
    }
};

// The two overloads give the byte and 16-bit functions one name, so templated tests can call
// either by the type of the parameters.
void Transform(const ColorTransformParamsByte& p, uint32_t w, uint32_t h, uint8_t* b,
               bool bgr = false) {
    bgr ? ColorTransformByteBgr(p, w, h, b) : ColorTransformByte(p, w, h, b);
}
void Transform(const ColorTransformParamsUshort& p, uint32_t w, uint32_t h, uint16_t* b,
               bool bgr = false) {
    bgr ? ColorTransformUshortBgr(p, w, h, b) : ColorTransformUshort(p, w, h, b);
}

int64_t MatrixRef(const int32_t* q, int64_t r, int64_t g, int64_t b, int64_t max) {
    int64_t s = r * q[0] + g * q[1] + b * q[2];
    // Plain division rounds toward zero, so the negative branch adds 16383 to the magnitude first:
    // -1 gives -1, as an arithmetic right shift by 14 would.
    s = s >= 0 ? s / 16384 : -((-s + 16383) / 16384);  // floor
    return std::clamp<int64_t>(s, 0, max);
}

TEST(ColorTransform, NeutralSettingsLeaveTheFrameUnchanged) {
    Stage<uint8_t> s8(8, 0, 128);
    // Two pixels of three samples take 6 bytes, and the row is padded to a multiple of 4, which
    // gives 8.
    std::vector<uint8_t> frame = {10, 20, 30, 40, 50, 60, 0, 0};
    const std::vector<uint8_t> before = frame;
    Transform(s8.params, 2, 1, frame.data());
    EXPECT_EQ(frame, before);
    Stage<uint16_t> s16(12, 0, 128);
    std::vector<uint16_t> frame16 = {100, 4095, 3000, 7};
    Transform(s16.params, 1, 1, frame16.data());
    EXPECT_EQ(frame16, (std::vector<uint16_t>{100, 4095, 3000, 7}));
}

TEST(ColorTransform, SaturationZeroGivesGreyAndWhiteBecomes254) {
    Stage<uint8_t> s(8, 0, 0);
    std::vector<uint8_t> frame = {255, 255, 255, 200, 10, 60, 0, 0};
    Transform(s.params, 2, 1, frame.data());
    // The luma weights sum to 16382, so white gives 255 * 16382 >> 14 = 254.
    EXPECT_EQ(frame[0], 254);
    EXPECT_EQ(frame[1], 254);
    EXPECT_EQ(frame[2], 254);
    // The weighted sum is 1187790, and shifted down by 14 bits it gives 72.
    const int grey = (4898 * 200 + 9617 * 10 + 1867 * 60) >> 14;
    EXPECT_EQ(frame[3], grey);
    EXPECT_EQ(frame[4], grey);
    EXPECT_EQ(frame[5], grey);
}

TEST(ColorTransform, StrongMatricesAtSixteenBitsDoNotOverflow) {
    // Row sums of 1 but coefficients far above 2: sums of products exceed 32 bits.
    const double strong[9] = {6, -3, -2, -4, 7, -2, -3, -3, 7};
    // A coefficient of 7 is 114688 in fixed point, and times 65535 that is about 7.5e9, already
    // past 32 bits before saturation 200 strengthens the matrix.
    Stage<uint16_t> s(16, 0, 200, strong, true);
    const std::vector<uint16_t> input = {65535, 0,     0,   0,     65535, 0,
                                         40000, 65535, 100, 65535, 65535, 65535};
    std::vector<uint16_t> frame = input;
    Transform(s.params, 4, 1, frame.data());
    for (int px = 0; px < 4; ++px) {
        const uint16_t* in = &input[3 * px];
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(frame[3 * px + r],
                      MatrixRef(s.tables.q14 + 3 * r, in[0], in[1], in[2], 65535))
                << px << "/" << r;
        }
    }
}

TEST(ColorTransform, ToneAndMatrixCombinations) {
    Stage<uint8_t> toneOnly(8, 0, 128);
    toneOnly.SetTone();
    std::vector<uint8_t> frame = {10, 20, 30, 99};
    Transform(toneOnly.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint8_t>{245, 235, 225, 99}));

    Stage<uint8_t> both(8, 0, 0);
    both.SetTone();
    frame = {255, 255, 255, 99};
    Transform(both.params, 1, 1, frame.data());
    // The order matters: the matrix turns 255 into 254 and the reversed table then gives 1. With
    // the table first the result would be 0.
    EXPECT_EQ(frame, (std::vector<uint8_t>{1, 1, 1, 99}));  // 255 - 254
}

TEST(ColorTransform, BgrTwinReadsRedFromTheLastSample) {
    // Each output row copies red, so the result shows which input sample was taken as red: the
    // first one in RGB order, the last one in BGR order.
    const double redToAll[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    Stage<uint8_t> s(8, 0, 128, redToAll, true);
    std::vector<uint8_t> rgb = {200, 50, 10, 0};
    Transform(s.params, 1, 1, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{200, 200, 200, 0}));
    std::vector<uint8_t> bgr = {10, 50, 200, 0};
    Transform(s.params, 1, 1, bgr.data(), true);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{200, 200, 200, 0}));
}

TEST(ColorTransform, MonochromeModeWritesGreyThroughTheToneLut) {
    Stage<uint8_t> s(8, 0, 128);
    s.params.mono = true;
    s.SetTone();
    std::vector<uint8_t> frame = {200, 10, 60, 77, 255, 255, 255, 77};
    // With four samples per pixel the fourth is not part of the grey conversion and must keep its
    // 77.
    s.params.samplesPerPixel = 4;
    Transform(s.params, 2, 1, frame.data());
    const uint8_t y = static_cast<uint8_t>(LumaOfSamples(200, 10, 60));
    const uint8_t white = static_cast<uint8_t>(std::min(255u, LumaOfSamples(255, 255, 255)));
    EXPECT_EQ(frame, (std::vector<uint8_t>{uint8_t(255 - y), uint8_t(255 - y), uint8_t(255 - y), 77,
                                           uint8_t(255 - white), uint8_t(255 - white),
                                           uint8_t(255 - white), 77}));
}

TEST(ColorTransform, MonochromeModeWithHueKeepsGreyLevels) {
    Stage<uint16_t> s(12, 30, 128);
    s.params.mono = true;
    std::vector<uint16_t> frame;
    for (uint16_t v = 0; v < 4096; v += 5) frame.insert(frame.end(), {v, v, v});
    // Sixteen-bit rows are padded to an even number of samples, which is a multiple of 4 bytes.
    if (frame.size() % 2) frame.push_back(0);
    const std::vector<uint16_t> before = frame;
    const uint32_t width = static_cast<uint32_t>(before.size() / 3);
    Transform(s.params, width, 1, frame.data());
    // Rotating the hue leaves grey alone because the matrix rows sum to 1; the difference of one
    // level allows for the rounding of the luma and the matrix.
    for (uint32_t i = 0; i < width * 3; ++i) EXPECT_NEAR(frame[i], before[i], 1) << i;
}

TEST(ColorTransform, CameraWithItsOwnProcessor) {
    Stage<uint8_t> s(8, 40, 0);
    s.SetTone();
    // Hue 40, saturation 0 and a reversed tone table are all set, yet the frame must not change,
    // because these steps count as done in the camera.
    s.params.hardwareIsp = true;
    std::vector<uint8_t> frame = {200, 10, 60, 0};
    Transform(s.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint8_t>{200, 10, 60, 0})) << "the camera did all of it";
    // The frame still holds 200, 10, 60 from the call above. Grey conversion runs in software even
    // with hardwareIsp set, but the tone table is left out.
    s.params.mono = true;
    Transform(s.params, 1, 1, frame.data());
    const uint8_t y = static_cast<uint8_t>(LumaOfSamples(200, 10, 60));
    EXPECT_EQ(frame, (std::vector<uint8_t>{y, y, y, 0}));
    // softwareTone brings the table back while the matrix stays off, so each sample is mapped
    // alone: 200 to 55, 10 to 245 and 60 to 195.
    s.params.softwareTone = true;
    s.params.mono = false;
    frame = {200, 10, 60, 0};
    Transform(s.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint8_t>{55, 245, 195, 0}));
    s.params.mono = true;
    frame = {200, 10, 60, 0};
    Transform(s.params, 1, 1, frame.data());
    EXPECT_EQ(frame,
              (std::vector<uint8_t>{uint8_t(255 - y), uint8_t(255 - y), uint8_t(255 - y), 0}));
}

TEST(ColorTransform, SamplesAboveTheDepthDoNotReadPastTheToneLut) {
    // Ten bits give a table of 1024 entries, so 4000 and 65535 must be looked up as 1023, which
    // the reversed table maps to 0.
    Stage<uint16_t> s(10, 0, 128);
    s.SetTone();
    std::vector<uint16_t> frame = {4000, 65535, 1023, 0};
    Transform(s.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint16_t>{0, 0, 0, 0}));
    s.params.mono = true;
    frame = {4000, 65535, 1023, 0};
    Transform(s.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint16_t>{0, 0, 0, 0}));
    // The matrix reads them as the top value too.
    const double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    Stage<uint16_t> m(10, 0, 128, swap, true);
    // Red and green are swapped: the first output is green's 7, the second is red limited from
    // 4000 to 1023, and blue is limited in place.
    frame = {4000, 7, 65535, 0};
    Transform(m.params, 1, 1, frame.data());
    EXPECT_EQ(frame, (std::vector<uint16_t>{7, 1023, 1023, 0}));
}

TEST(ToneLutMono, MapsGreyDataThroughTheToneLut) {
    std::vector<uint8_t> tone(256);
    for (int i = 0; i < 256; ++i) tone[i] = static_cast<uint8_t>(i / 2);
    std::vector<uint8_t> one = {100, 200, 50, 9};  // 3 pixels + padding
    ApplyToneLutMonoByte(tone.data(), 3, 1, one.data(), 1);
    EXPECT_EQ(one, (std::vector<uint8_t>{50, 100, 25, 9}));
    // With three samples per pixel the first one is looked up and written to all three, so the 7
    // and 8 beside 100 do not affect the result.
    std::vector<uint8_t> three = {100, 7, 8, 200, 9, 9, 0, 0};
    ApplyToneLutMonoByte(tone.data(), 2, 1, three.data(), 3);
    EXPECT_EQ(three, (std::vector<uint8_t>{50, 50, 50, 100, 100, 100, 0, 0}));
    std::vector<uint16_t> tone16(4096);
    for (int i = 0; i < 4096; ++i) tone16[i] = static_cast<uint16_t>(4095 - i);
    // At 12 bits 9000 is looked up as 4095 and gives 0, and the fourth sample of each pixel stays
    // 4.
    std::vector<uint16_t> four = {1, 2, 3, 4, 9000, 2, 3, 4};
    ApplyToneLutMonoUshort(tone16.data(), 12, 2, 1, four.data(), 4);
    EXPECT_EQ(four, (std::vector<uint16_t>{4094, 4094, 4094, 4, 0, 0, 0, 4}));
}

// The vector form against the plain one over frames with odd widths (padded
// rows), both byte orders, 3 and 4 samples, with and without tone.
template <typename Sample>
void CompareVectorWithPlain(uint8_t depth, uint32_t sampleLimit) {
    const double matrices[][9] = {
        {1.6, -0.4, -0.2, -0.3, 1.5, -0.2, -0.1, -0.5, 1.6},
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {6, -3, -2, -4, 7, -2, -3, -3, 7},  // beyond 32-bit sums at 16 bits
    };
    std::mt19937 rng(depth);
    for (const auto& m : matrices) {
        for (int saturation : {0, 128, 255}) {
            for (bool tone : {false, true}) {
                for (uint32_t spp : {3u, 4u}) {
                    for (bool bgr : {false, true}) {
                        for (uint32_t width : {1u, 7u, 16u, 31u, 37u, 64u}) {
                            // Saturation 128 is paired with hue 25, so even the identity matrix
                            // leaves the stage something to compute.
                            Stage<Sample> s(depth, saturation == 128 ? 25 : 0, saturation, m, true);
                            if (tone) s.SetTone();
                            s.params.samplesPerPixel = spp;
                            // Rows are padded to 4 bytes: 7 pixels of 3 samples are 21, which
                            // becomes 24 for bytes and 22 for 16-bit samples.
                            const size_t pitch = sizeof(Sample) == 1 ? (width * spp + 3) / 4 * 4
                                                                     : (width * spp + 1) / 2 * 2;
                            const uint32_t rows = 3;
                            std::vector<Sample> frame(pitch * rows);
                            for (Sample& v : frame)
                                v = static_cast<Sample>(rng() % (sampleLimit + 1));
                            // The plain form needs its own copy because both calls overwrite their
                            // input.
                            std::vector<Sample> plain = frame;
                            s.params.simdEnabled = false;
                            Transform(s.params, width, rows, plain.data(), bgr);
                            s.params.simdEnabled = true;
                            Transform(s.params, width, rows, frame.data(), bgr);
                            // Whole frames are compared, so a vector store that changes the row
                            // padding fails here as well.
                            ASSERT_EQ(frame, plain)
                                << "sat " << saturation << " tone " << tone << " spp " << spp
                                << " bgr " << bgr << " w " << width;
                        }
                    }
                }
            }
        }
    }
}

TEST(ColorTransform, VectorFormGivesThePlainResult) {
    if (!g_simdAvx2) GTEST_SKIP() << "no AVX2";
    // The second argument is the largest random sample; for 8, 10 and 16 bits it equals the top
    // value of the depth.
    CompareVectorWithPlain<uint8_t>(8, 255);
    CompareVectorWithPlain<uint16_t>(10, 1023);
    CompareVectorWithPlain<uint16_t>(12, 65535);  // samples above the depth too
    CompareVectorWithPlain<uint16_t>(16, 65535);
}

}  // namespace
}  // namespace vandrel
