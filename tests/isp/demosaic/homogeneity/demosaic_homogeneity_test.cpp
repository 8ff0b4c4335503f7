/*
 * Checks the homogeneity demosaic as a whole and pass by pass. Whole frames go through
 * RunHomogeneity, which keeps the vector passes off, and are compared with a reference
 * implementation, the basic method or properties such as flat frames staying flat. The pass tests
 * feed small hand-built working images to the limit, count, choose and refine steps, in the order
 * in which one step's output becomes the next one's input. The vector tests run the same input
 * through plain and vector code, and need AVX2. The working memory lives in a HomogeneityScratch,
 * which some tests reuse across frames on purpose, to show that earlier contents do not leak into
 * later results.
 */
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_cases.h"
#include "isp/demosaic/demosaic_oracle.h"
#include "isp/demosaic/homogeneity/homogeneity_maps.h"
#include "isp/demosaic/homogeneity/homogeneity_passes.h"
#include "isp/demosaic/homogeneity/homogeneity_ycc.h"
#include "isp/demosaic/homogeneity/sort_int32.h"
#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

using demosaic_oracle::Case;
using demosaic_oracle::Frame;

// The caller owns the scratch, so one test can send several frames through the same working
// memory. The last argument of both calls is false, which selects the plain passes; the vector
// comparisons further down pass true instead. The map has to come from the same bgr flag that is
// handed over beside it.
template <typename T>
std::vector<T> RunHomogeneity(HomogeneityScratch& scratch, const Frame& f,
                              const std::vector<T>& raw) {
    std::vector<T> out(f.Pitch<T>() * f.height, demosaic_oracle::Sentinel<T>());
    const uint8_t* map = BayerChannelMapFor(f.bgr);
    if constexpr (sizeof(T) == 1) {
        DemosaicHomogeneityByte(scratch, f.bgr, f.code, map, f.width, f.height, raw.data(),
                                out.data(), f.depth, f.channels, f.upsideDown, false);
    } else {
        DemosaicHomogeneityUshort(scratch, f.bgr, f.code, map, f.width, f.height, raw.data(),
                                  out.data(), f.depth, f.channels, f.upsideDown, false);
    }
    return out;
}

// Uses a new scratch for each call, so the result cannot depend on an earlier frame.
// ResultDoesNotDependOnEarlierFrames takes it as its reference.
template <typename T>
std::vector<T> RunHomogeneity(const Frame& f, const std::vector<T>& raw) {
    HomogeneityScratch scratch;
    return RunHomogeneity(scratch, f, raw);
}

TEST(RgbToYcc, OffsetsAreAdded) {
    uint16_t y, cb, cr;
    // White has no colour, so both chroma values sit at the middle of the 12-bit range, 2048. The
    // luma sum is 3516.9 + 256 = 3772.9, and the expected 3772 shows that the fraction is dropped,
    // not rounded.
    RgbToYccUshort(4095, 4095, 4095, &y, &cb, &cr, 12);
    EXPECT_EQ(y, 3772);  // 219/255 * 4095 + 16 * 16
    EXPECT_EQ(cb, 2048);
    EXPECT_EQ(cr, 2048);
    // The luma offset follows the depth: 16 * 257 = 4112 at 16 bits, against 16 * 16 = 256 at 12
    // bits.
    RgbToYccUshort(1000, 2000, 3000, &y, &cb, &cr, 16);
    EXPECT_EQ(y, 5670);  // 1558 + 16 * 257: no longer 0 in the dark
    EXPECT_EQ(cb, 33483);
    EXPECT_EQ(cr, 32385);
    uint8_t y8, cb8, cr8;
    RgbToYccByte(255, 255, 255, &y8, &cb8, &cr8, 8);
    EXPECT_EQ(y8, 235);
    EXPECT_EQ(cb8, 128);
    EXPECT_EQ(cr8, 128);
    RgbToYccByte(0, 0, 0, &y8, &cb8, &cr8, 8);
    EXPECT_EQ(y8, 16);
    EXPECT_EQ(cb8, 128);
    RgbToYccByte(0, 0, 255, &y8, &cb8, &cr8, 8);  // pure blue: chroma-blue 240
    EXPECT_EQ(y8, 40);
    EXPECT_EQ(cb8, 240);
    EXPECT_EQ(cr8, 109);
    // The steps 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255. That makes
    // 18 * 16 * 6 = 1728 colours.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                RgbToYccByte(r, g, b, &y8, &cb8, &cr8, 8);
                const auto want = demosaic_oracle::YccOracle(r, g, b, 8);
                ASSERT_EQ(y8, want[0]);
                ASSERT_EQ(cb8, want[1]);
                ASSERT_EQ(cr8, want[2]);
            }
}

TEST(SortInt32, MeanOfTheMiddleValues) {
    int32_t eight[8] = {7, -3, 5, 0, 9, -8, 2, 2};
    EXPECT_EQ(SortInt32(eight, 8), 2);  // sorted -8 -3 0 2 2 5 7 9
    // The array is sorted in place, and the return value is the mean of the two middle entries,
    // not one of them.
    EXPECT_EQ(eight[0], -8);
    int32_t four[4] = {-5, 4, -2, 9};
    EXPECT_EQ(SortInt32(four, 4), 1);  // (-2 + 4) / 2
    int32_t negative[4] = {-5, -4, -9, 0};
    EXPECT_EQ(SortInt32(negative, 4), -4);  // (-5 + -4) / 2 truncates toward zero
    // The exchange network agrees with the sort on every 0/1 pattern (which
    // settles any network) and on random values.
    for (int bits = 0; bits < 256; ++bits) {
        int32_t v[8], copy[8];
        // A clear bit becomes -3 and a set bit 4. The middle pair can then give -3, 4 or, for one
        // of each, (-3 + 4) / 2 = 0, so a wrong pair in the middle changes the result.
        for (int i = 0; i < 8; ++i) v[i] = copy[i] = ((bits >> i) & 1) * 7 - 3;
        ASSERT_EQ(MedianOf8(v), SortInt32(copy, 8)) << bits;
    }
    // Subtracting 1000 from samples of up to 2000 gives both signs, so odd negative sums, where
    // truncation and a shift differ, are covered too.
    const auto values = isp_test::RandomSamples<uint16_t>(8000, 2000, 3);
    for (size_t i = 0; i + 8 <= values.size(); i += 8) {
        int32_t v[8], copy[8];
        for (int k = 0; k < 8; ++k) v[k] = copy[k] = int32_t{values[i + k]} - 1000;
        ASSERT_EQ(MedianOf4(v[0], v[1], v[2], v[3]), SortInt32(copy, 4));
        // The four-value sort has reordered the front of the copy, so it is filled again from v
        // before all eight are compared.
        for (int k = 0; k < 8; ++k) copy[k] = v[k];
        ASSERT_EQ(MedianOf8(v), SortInt32(copy, 8));
    }
}

TEST(DemosaicHomogeneity, MatchesTheOracle) {
    // Working images from a larger frame stay in the scratch when a smaller one follows, so a pass
    // that reads an entry it has not written for the current frame would fail here.
    HomogeneityScratch scratch;  // shared: frames of every size pass through one scratch
    for (const Case& c : demosaic_oracle::SmallFrameCases({10, 12, 16})) {
        const auto raw = demosaic_oracle::CaseRaw<uint16_t>(c);
        ASSERT_EQ(RunHomogeneity(scratch, c.frame, raw), demosaic_oracle::Homogeneity(c.frame, raw))
            << c.Name();
    }
    HomogeneityScratch byteScratch;
    for (const Case& c : demosaic_oracle::SmallFrameCases({8})) {
        const auto raw = demosaic_oracle::CaseRaw<uint8_t>(c);
        ASSERT_EQ(RunHomogeneity(byteScratch, c.frame, raw),
                  demosaic_oracle::Homogeneity(c.frame, raw))
            << c.Name();
    }
}

TEST(DemosaicHomogeneity, FlatFramesOfAnyValueStayFlat) {
    // Summing before the shift keeps v whatever v mod 4 is.
    for (int v : {0, 1, 2, 3, 4, 5, 6, 1001, 4095}) {
        for (int code = 0; code < 4; ++code) {
            // The four codes between them cover the four combinations of channel order and row
            // order. The raw vector holds 10 * 9 = 90 samples.
            const Frame f{code, 10, 9, 12, 3, (code & 1) != 0, code < 2};
            const auto out = RunHomogeneity(f, std::vector<uint16_t>(90, static_cast<uint16_t>(v)));
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < 3 * f.width; ++x)
                    ASSERT_EQ(out[f.Pitch<uint16_t>() * y + x], v) << v << " code " << code;
        }
    }
}

TEST(DemosaicHomogeneity, SmallFramesGetTheBorderOnly) {
    // One set of 400 samples serves all three sizes; the 4 x 4 frame reads just the first 16.
    const auto raw = isp_test::RandomSamples<uint16_t>(4 * 100, 4095, 8);
    for (auto [w, h] : {std::pair{4, 4}, std::pair{4, 100}, std::pair{100, 4}}) {
        const Frame f{0, w, h, 12, 4, false, true};
        // The scratch is created inside the loop so that the null check speaks for this size
        // alone. With a side of 4, no pixel has two neighbours on both sides, so there is no
        // interior to work on.
        HomogeneityScratch scratch;
        EXPECT_EQ(RunHomogeneity(scratch, f, raw), demosaic_oracle::BorderFilled(f, raw))
            << w << "x" << h;
        EXPECT_EQ(scratch.candidateH(), nullptr);  // nothing allocated for them
    }
}

TEST(DemosaicHomogeneity, ChannelOrderOnlyMovesRedAndBlue) {
    const int w = 14, h = 11;
    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, 65535, 13);
    for (int code = 0; code < 4; ++code) {
        const Frame rgb{code, w, h, 16, 3, false, true}, bgr{code, w, h, 16, 3, true, true};
        const auto a = RunHomogeneity(rgb, raw), b = RunHomogeneity(bgr, raw);
        // Stepping through the whole buffer in threes needs a pitch that is a multiple of 3,
        // otherwise padding would shift the channels from the second row on. A row here has 14 * 3
        // = 42 colour samples, so be careful when changing the width.
        for (size_t i = 0; i + 2 < a.size(); i += 3) {
            ASSERT_EQ(a[i], b[i + 2]);
            ASSERT_EQ(a[i + 1], b[i + 1]);
            ASSERT_EQ(a[i + 2], b[i]);
        }
    }
}

TEST(DemosaicHomogeneity, ResultDoesNotDependOnEarlierFrames) {
    // A large busy frame first, then a small one, through one scratch whose model
    // size is smaller than the first frame (it grows).
    HomogeneityScratch scratch(8, 8);
    const Frame big{1, 40, 30, 12, 3, false, false};
    RunHomogeneity(scratch, big, isp_test::RandomSamples<uint16_t>(1200, 4095, 1));
    const Frame small{2, 9, 7, 12, 3, false, false};
    const auto raw = isp_test::RandomSamples<uint16_t>(63, 4095, 2);
    // The left side goes through the scratch that has held 1200 pixels, the right side through a
    // new one. For this 63-pixel frame both must agree sample by sample.
    EXPECT_EQ(RunHomogeneity(scratch, small, raw), RunHomogeneity(small, raw));
}

// Stands in for the scratch's allocator and hands back an empty buffer, which is how a failed
// allocation looks to the scratch.
AlignedBuffer FailingAllocation(size_t) {
    return AlignedBuffer();
}

TEST(DemosaicHomogeneity, FailedScratchFallsBackToTheBasicMethod) {
    HomogeneityScratch scratch(64, 64, &FailingAllocation);
    const Frame f{3, 12, 10, 12, 4, true, false};
    const auto raw = isp_test::RandomSamples<uint16_t>(120, 4095, 6);
    // This buffer must start with the same filler that RunHomogeneity uses, because the vectors
    // are compared whole, including samples that neither call writes.
    std::vector<uint16_t> basic(f.Pitch<uint16_t>() * f.height, demosaic_oracle::kSentinel16);
    DemosaicBasicUshort(f.code, BayerChannelMapFor(true), f.width, f.height, raw.data(),
                        basic.data(), 12, 4, false, false);
    EXPECT_EQ(RunHomogeneity(scratch, f, raw), basic);
    // Reserve reports the failure itself, while the demosaic call above still delivers a complete
    // picture by the basic method.
    EXPECT_FALSE(scratch.Reserve(12, 10, 2));
}

// Working images for the pass tests: 5 x 5 frames, interior pixel (2, 2) only.
struct PassImages {
    // The candidate and YCC images hold three samples per pixel, hence 75 entries; limits and
    // counts hold one per pixel, hence 25. Everything starts at 0.
    std::vector<uint16_t> candH, candV, yccH, yccV, luma;
    std::vector<uint32_t> chroma;
    std::vector<uint8_t> countsH, countsV;
    PassImages()
        : candH(75),
          candV(75),
          yccH(75),
          yccV(75),
          luma(25),
          chroma(25),
          countsH(25),
          countsV(25) {}
    // The pointers lead into this object's vectors, so they are valid only while the object lives
    // and its vectors keep their size.
    homogeneity::Images<uint16_t> images() {
        return {candH.data(), candV.data(),   yccH.data(),
                yccV.data(),  countsH.data(), countsV.data()};
    }
};

TEST(HomogeneityPasses, EqualSumsTakeTheVerticalCandidate) {
    PassImages p;
    for (int i = 0; i < 75; ++i) {
        p.candH[i] = 100;
        p.candV[i] = 200;
    }
    std::vector<uint16_t> out(UshortPitch(5, 3) * 5, 0);
    // The view has no raw pointer, as the choice needs only candidates and counts. Row 2 is the
    // middle of five rows, so pitch * 2 finds it whichever way up the image is stored; the 6 is
    // column 2 times three channels.
    const BayerView<uint16_t> v(1, BayerChannelMapFor(false), nullptr, out.data(), 5, 5, 12, 3,
                                true);
    // With 0 the horizontal sum is 0 against 27, with 3 it is 27 against 27, and the vertical
    // candidate wins both times. The 3 has to come last: the check after the loop builds on those
    // counts, where a single 4 makes 28 against 27.
    for (uint8_t h : {0, 3}) {
        std::fill(p.countsH.begin(), p.countsH.end(), h);
        std::fill(p.countsV.begin(), p.countsV.end(), 3);
        homogeneity::ChoosePass(v, p.images());
        EXPECT_EQ(out[v.pitch * 2 + 6], 200) << int{h};
    }
    p.countsH[1 * 5 + 1] = 4;  // one more homogeneous neighbour in the 3 x 3 block
    homogeneity::ChoosePass(v, p.images());
    EXPECT_EQ(out[v.pitch * 2 + 6], 100);
}

TEST(HomogeneityPasses, CountsAreKeptApart) {
    // The horizontal candidate varies, the vertical one is flat: only the vertical
    // count reaches 4, and the horizontal count is not added into it.
    PassImages p;
    for (int i = 0; i < 25; ++i) {
        // Luma rises by 40 per column and is constant down each column, so in this candidate only
        // the left and right neighbours differ from the centre.
        p.yccH[3 * i] = static_cast<uint16_t>(100 + 40 * (i % 5));
        p.yccV[3 * i] = 100;
        p.yccH[3 * i + 1] = p.yccH[3 * i + 2] = p.yccV[3 * i + 1] = p.yccV[3 * i + 2] = 2048;
    }
    // Index 12 is pixel (2, 2). A luma limit of 10 rejects the horizontal steps of 40, and a
    // chroma limit of 0 still accepts equal chroma, so a difference equal to its limit counts as
    // homogeneous.
    p.luma[12] = 10;
    p.chroma[12] = 0;
    CountHomogeneityUshort(p.yccH.data(), p.yccV.data(), p.luma.data(), p.chroma.data(), 5, 5,
                           p.countsH.data(), p.countsV.data(), 3);
    EXPECT_EQ(p.countsH[12], 2);  // above and below
    EXPECT_EQ(p.countsV[12], 4);
    // The other 24 pixels form the two-pixel border, which gets no counts.
    for (int i = 0; i < 25; ++i) {
        if (i == 12) continue;
        ASSERT_EQ(p.countsH[i] + p.countsV[i], 0);
    }

    // Limits: luma min over the candidates' larger step, chroma from squared distances.
    p.yccV[3 * 7 + 1] = 2048 + 30;  // above: chroma-blue +30
    p.yccV[3 * 7 + 2] = 2048 + 40;  //        chroma-red +40 -> distance 50
    HomogeneityLimitsUshort(p.yccH.data(), p.yccV.data(), 5, 5, p.luma.data(), p.chroma.data(), 3);
    EXPECT_EQ(p.luma[12], 0);     // min(40, 0)
    EXPECT_EQ(p.chroma[12], 0u);  // min(0, 2500)
}

TEST(HomogeneityPasses, OnePassMeasureEqualsLimitsThenCounts) {
    // Narrow ranges make the limits bite; wide 16-bit chroma needs 64-bit distances.
    const int w = 23, h = 17;
    // At 65535 two chroma differences can add up to 2 * 65535 * 65535 = 8589672450, which no
    // longer fits in 32 bits.
    for (uint32_t range : {3u, 40u, 65535u}) {
        const auto h16 = isp_test::RandomSamples<uint16_t>(w * h * 3, range, range);
        const auto v16 = isp_test::RandomSamples<uint16_t>(w * h * 3, range, range + 1);
        std::vector<uint16_t> luma(w * h);
        std::vector<uint32_t> chroma(w * h);
        // A pixel has four neighbours, so 9 cannot be a real count. Because whole vectors are
        // compared, the one-pass form must itself write the border, where the separate count
        // leaves 0.
        std::vector<uint8_t> ch(w * h), cv(w * h), mh(w * h, 9), mv(w * h, 9);
        HomogeneityLimitsUshort(h16.data(), v16.data(), w, h, luma.data(), chroma.data(), 3);
        CountHomogeneityUshort(h16.data(), v16.data(), luma.data(), chroma.data(), w, h, ch.data(),
                               cv.data(), 3);
        MeasureHomogeneityUshort(h16.data(), v16.data(), w, h, mh.data(), mv.data(), 3);
        EXPECT_EQ(mh, ch) << range;
        EXPECT_EQ(mv, cv) << range;

        const auto h8 = isp_test::RandomSamples<uint8_t>(w * h * 3, std::min(range, 255u), 7);
        const auto v8 = isp_test::RandomSamples<uint8_t>(w * h * 3, std::min(range, 255u), 8);
        std::vector<uint8_t> luma8(w * h);
        HomogeneityLimitsByte(h8.data(), v8.data(), w, h, luma8.data(), chroma.data(), 3);
        CountHomogeneityByte(h8.data(), v8.data(), luma8.data(), chroma.data(), w, h, ch.data(),
                             cv.data(), 3);
        MeasureHomogeneityByte(h8.data(), v8.data(), w, h, mh.data(), mv.data(), 3);
        EXPECT_EQ(mh, ch) << range;
        EXPECT_EQ(mv, cv) << range;
    }
}

// Runs `check` with the 256-bit forms alone and, where the processor has
// them, with the 512-bit forms in front.
void ForEachVectorWidth(void (*check)()) {
    // The AVX2 switch is set to true without asking the processor, so callers must have checked
    // for AVX2 first. An ASSERT that fails inside check returns from check alone; the other width
    // still runs, and the trace tells which one failed.
    test::SimdSwitchGuard guard;
    for (bool avx512 : {false, true}) {
        if (avx512 && !guard.hasAvx512()) continue;
        guard.Pretend(true, guard.hasSse41(), avx512);
        SCOPED_TRACE(avx512 ? "512-bit forms" : "256-bit forms");
        check();
    }
}

// The vector forms the switches allow against the plain one.
void MeasureAgainstThePlainForm() {
    uint32_t seed = 300;
    // 150 and 203: rows of several blocks and a part block.
    for (int w : {5, 12, 13, 19, 20, 21, 40, 67, 150, 203}) {
        for (int h : {5, 9}) {
            for (uint32_t range : {3u, 40u, 255u, 4095u, 32767u, 65535u}) {
                const auto yh = isp_test::RandomSamples<uint16_t>(w * h * 3, range, seed++);
                const auto yv = isp_test::RandomSamples<uint16_t>(w * h * 3, range, seed++);
                std::vector<uint8_t> ph(w * h, 9), pv(ph), vh(ph), vv(ph);
                // The stated maximum must cover the samples drawn. Ranges up to 4095 are all
                // declared as 4095, while 32767 and 65535 are declared as they are.
                const int maxSample = range <= 4095 ? 4095 : static_cast<int>(range);
                MeasureHomogeneityUshortTier(SimdTier::Plain, yh.data(), yv.data(), w, h, ph.data(),
                                             pv.data(), 3, maxSample);
                MeasureHomogeneityUshortTier(SimdTier::Avx2, yh.data(), yv.data(), w, h, vh.data(),
                                             vv.data(), 3, maxSample);
                ASSERT_EQ(ph, vh) << w << "x" << h << " range " << range;
                ASSERT_EQ(pv, vv) << w << "x" << h << " range " << range;
                // Only 3, 40 and 255 fit into bytes. The count buffers are used again without
                // refilling: the checks above have just shown each pair equal, so both byte forms
                // still start from the same contents.
                if (range > 255) continue;
                const auto bh = isp_test::RandomSamples<uint8_t>(w * h * 3, range, seed++);
                const auto bv = isp_test::RandomSamples<uint8_t>(w * h * 3, range, seed++);
                MeasureHomogeneityByteTier(SimdTier::Plain, bh.data(), bv.data(), w, h, ph.data(),
                                           pv.data(), 3);
                MeasureHomogeneityByteTier(SimdTier::Avx2, bh.data(), bv.data(), w, h, vh.data(),
                                           vv.data(), 3);
                ASSERT_EQ(ph, vh) << w << "x" << h << " bytes, range " << range;
                ASSERT_EQ(pv, vv) << w << "x" << h << " bytes, range " << range;
            }
        }
    }
}

// The vector measure gives the plain counts, with the 512-bit form in front
// of the 256-bit one and without it: widths around their 16 and 8 pixels,
// narrow ranges for ties, the widest samples they take, and wider ones they
// hand to the plain form.
TEST(HomogeneityPasses, VectorMeasureGivesThePlainCounts) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    ForEachVectorWidth(MeasureAgainstThePlainForm);
}

// The whole method with the vector passes the switches allow against the
// plain one.
void MethodAgainstThePlainForm() {
    uint32_t seed = 400;
    // 150 and 203: rows of several refinement blocks and a part block.
    for (int w : {5, 19, 50, 150, 203}) {
        for (int code = 0; code < 4; ++code) {
            // Bit 0 of the variant picks four channels and the flipped row order, bit 1 the
            // channel order. Heights run from 6 to 9, so there are two to five interior rows.
            for (int variant = 0; variant < 4; ++variant) {
                const int h = 6 + variant;
                const int c = variant & 1 ? 4 : 3;
                const bool bgr = variant & 2;
                const uint8_t* map = BayerChannelMapFor(bgr);
                for (uint32_t range : {3u, 4095u, 65535u}) {
                    const int depth = range == 65535 ? 16 : 12;
                    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, range, seed++);
                    std::vector<uint16_t> plain(UshortPitch(w, c) * h, 7), wide(plain);
                    // Both runs share one scratch, so the vector run starts on the working images
                    // the plain run has left and must not be influenced by them.
                    HomogeneityScratch scratch;
                    DemosaicHomogeneityUshort(scratch, bgr, code, map, w, h, raw.data(),
                                              plain.data(), depth, c, variant & 1, false);
                    DemosaicHomogeneityUshort(scratch, bgr, code, map, w, h, raw.data(),
                                              wide.data(), depth, c, variant & 1, true);
                    ASSERT_EQ(plain, wide) << w << " code " << code << " range " << range;
                }
                const auto raw8 = isp_test::RandomSamples<uint8_t>(w * h, 255, seed++);
                std::vector<uint8_t> plain(BytePitch(w, c) * h, 7), wide(plain);
                HomogeneityScratch scratch;
                DemosaicHomogeneityByte(scratch, bgr, code, map, w, h, raw8.data(), plain.data(), 8,
                                        c, variant & 1, false);
                DemosaicHomogeneityByte(scratch, bgr, code, map, w, h, raw8.data(), wide.data(), 8,
                                        c, variant & 1, true);
                ASSERT_EQ(plain, wide) << w << " code " << code;
            }
        }
    }
}

// The method with its vector passes gives the plain result, with the 512-bit
// forms in front of the 256-bit ones and without them.
TEST(DemosaicHomogeneity, VectorFormGivesThePlainResult) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    ForEachVectorWidth(MethodAgainstThePlainForm);
}

TEST(HomogeneityPasses, RefinementClampsDarkPixelsToZero) {
    // 5 x 5 output, only (2, 2) refined. Near neighbours (200, 100, 200), diagonal
    // ones (0, 200, 0), centre green 10: red and blue medians -50 give 0, and the
    // green, (0 + 0 - 100 - 100) / 2, is clamped to 0 as well.
    std::vector<uint16_t> out(UshortPitch(5, 3) * 5, 0);
    const BayerView<uint16_t> v(1, BayerChannelMapFor(false), nullptr, out.data(), 5, 5, 12, 3,
                                true);
    // Writes through Pixel, so the test need not know in which order the rows are stored. With the
    // map for bgr = false, channel 0 is red and channel 2 blue.
    auto set = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
        uint16_t* px = v.Pixel(x, y);
        px[0] = r, px[1] = g, px[2] = b;
    };
    for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) set(x, y, 0, 200, 0);
    for (auto [x, y] : {std::pair{2, 1}, {1, 2}, {3, 2}, {2, 3}}) set(x, y, 200, 100, 200);
    set(2, 2, 77, 10, 77);
    // Red minus green is 200 - 100 = 100 at the four near neighbours and 0 - 200 = -200 at the
    // four diagonal ones. The middle pair gives (-200 + 100) / 2 = -50, and 10 - 50 = -40 is
    // clamped to 0. The 77 set at the centre must not survive.
    homogeneity::RefinePass(v);
    const uint16_t* c = v.Pixel(2, 2);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
}

// The refinement in the strips' order: bands of rows, each going through the
// frame in tiles slanted two columns left per row, a few rows of a tile per
// call (empty spans and rows outside the interior among them), against the
// plain pass in raster order.
template <typename T>
void ExpectSlantedSpansGiveTheRasterResult(int w, int h, int channels, int range, uint32_t seed) {
    // Refinement reads and writes one image, so a pixel's result can depend on which neighbours
    // were done before it. Since each row's span ends two columns before that of the row above,
    // the neighbour up and to the right is already refined and the one down and to the left is not
    // yet, just as in raster order.
    constexpr int kBandRows = 7, kTileColumns = 37;
    const int depth = sizeof(T) == 1 ? 8 : range == 65535 ? 16 : 12;
    const size_t pitch = sizeof(T) == 1 ? BytePitch(w, channels) : UshortPitch(w, channels);
    const std::vector<T> start = isp_test::RandomSamples<T>(pitch * h, range, seed);
    std::vector<T> raster = start, tiled = start;
    const uint8_t* map = BayerChannelMapFor(false);
    homogeneity::RefinePass(
        BayerView<T>(0, map, nullptr, raster.data(), w, h, depth, channels, true));
    const BayerView<T> v(0, map, nullptr, tiled.data(), w, h, depth, channels, true);
    // The extra 2 * kBandRows columns make up for the slant, so the last tile still reaches the
    // right edge in the lowest row of a band. For w = 157 this gives 171 / 37 + 1 = 5 tiles, and
    // that row's span would run up to 5 * 37 - 12 + 2 = 175 before clamping.
    const int tiles = (w + 2 * kBandRows) / kTileColumns + 1;
    int group = 1;
    for (int yFirst = 0; yFirst < h; yFirst += kBandRows) {
        const int yEnd = std::min(yFirst + kBandRows, h);
        for (int t = 0; t < tiles; ++t) {
            // y moves on by the group just handled, and only then does the group size change;
            // swapping the two would skip or repeat rows. The size cycles from 1 to kMaxRows and
            // carries on across tiles and bands, so the rows are split differently each time.
            for (int y = yFirst; y < yEnd; y += group, group = group % RefineSpans::kMaxRows + 1) {
                RefineSpans spans;
                spans.y = y;
                spans.count = std::min(group, yEnd - y);
                for (int r = 0; r < spans.count; ++r) {
                    // One tile's end is the next one's begin in the same row, so each interior
                    // column is refined exactly once. In the first tile the top row covers columns
                    // 2 to 38 and the row below nominally 0 to 36, which is clamped to start at 2.
                    const int xBegin = t * kTileColumns - 2 * (y + r - yFirst) + 2;
                    spans.begin[r] = std::max(xBegin, 2);
                    // Taking the maximum with begin turns a span that lies wholly outside the
                    // interior into an empty one, never one with its end before its begin.
                    spans.end[r] = std::max(std::min(xBegin + kTileColumns, w - 2), spans.begin[r]);
                }
                homogeneity::RefineBlock(v, spans, SimdTier::Avx2);
            }
        }
    }
    ASSERT_EQ(raster, tiled) << w << "x" << h << ", " << channels << " channels, range " << range;
}

TEST(HomogeneityPasses, SlantedSpansGiveTheRasterResult) {
    const auto tiers = isp_test::AvailableTiers(false);
    if (std::find(tiers.begin(), tiers.end(), SimdTier::Avx2) == tiers.end()) {
        GTEST_SKIP() << "no AVX2";
    }
    uint32_t seed = 900;
    // The 5 x 5 frame has one interior pixel. The heights 23 and 9 split into bands of 7, 7, 7, 2
    // and 7, 2 rows, so a short last band is covered as well.
    for (auto [w, h] : {std::pair{5, 5}, {157, 23}, {200, 9}}) {
        for (int channels : {3, 4}) {
            for (int range : {4095, 65535})
                ExpectSlantedSpansGiveTheRasterResult<uint16_t>(w, h, channels, range, seed++);
            ExpectSlantedSpansGiveTheRasterResult<uint8_t>(w, h, channels, 255, seed++);
        }
    }
}

}  // namespace
}  // namespace vandrel
