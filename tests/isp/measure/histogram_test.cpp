/*
 * Checks the 256-bin luma and colour histograms against counts made pixel by pixel from a
 * double-precision luma. Frame lays out padded rows, the functions under test fill a
 * HistogramCounts from them, and on request the result is also published as floats under a mutex.
 * Counts taken from separate strips can be published together later, which must equal one pass
 * over the whole frame. Samples beyond the stated depth belong in the top bin.
 */
#include "isp/measure/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "isp/luma_weights.h"

namespace vandrel {
namespace {

// Working-buffer rows: padded to 4 bytes; the padding is filled with a value
// that would show up in the counts if it were read.
template <typename Sample>
struct Frame {
    uint32_t width, height, channels;
    // Counted in samples, not bytes. It must stay declared before data: members are initialised in
    // declaration order, and data takes its size from it.
    size_t pitch;
    std::vector<Sample> data;
    Frame(uint32_t w, uint32_t h, uint32_t ch, Sample pad)
        : width(w),
          height(h),
          channels(ch),
          pitch(sizeof(Sample) == 1 ? (w * ch + 3) / 4 * 4 : (w * ch + 1) / 2 * 2),
          data(pitch * h, pad) {}
    Sample* At(uint32_t x, uint32_t y) { return data.data() + y * pitch + x * channels; }
};

// The luma as the Part defines it: the three double table entries summed.
uint32_t TableLuma(uint32_t r, uint32_t g, uint32_t b) {
    const double tr = r * 0.299, tg = g * 0.587, tb = b * 0.114;
    return static_cast<uint32_t>(tr + tg + tb);
}

TEST(LumaOfSamples, EqualsTheTruncatedDoubleSum) {
    // For equal samples the exact weighted sum is v itself, so rounding in the doubles decides
    // between v and v - 1. That is why every value is tried.
    for (uint32_t v = 0; v <= 65535; ++v)
        ASSERT_EQ(LumaOfSamples(v, v, v), TableLuma(v, v, v)) << v;
    std::mt19937 rng(7);
    for (int i = 0; i < 300000; ++i) {
        const uint32_t r = rng() & 0xFFFF, g = rng() & 0xFFFF, b = rng() & 0xFFFF;
        ASSERT_EQ(LumaOfSamples(r, g, b), TableLuma(r, g, b)) << r << " " << g << " " << b;
    }
}

TEST(LumaOfSamples, ByteFormEqualsTheDoubleSumForEveryColour) {
    for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t g = 0; g < 256; ++g)
            for (uint32_t b = 0; b < 256; ++b)
                ASSERT_EQ(LumaOfBytes(r, g, b), TableLuma(r, g, b)) << r << " " << g << " " << b;
}

TEST(Histogram, AllZeroFramePutsEverythingInBinZero) {
    for (bool oneChannel : {false, true}) {
        // The padding is zero here too, so reading it would show in the total: 7 x 5 is 35 pixels,
        // while the padded one-channel rows hold 40 samples.
        Frame<uint16_t> f(7, 5, oneChannel ? 1 : 3, 0);
        std::mutex m;
        PlHistogram published;
        HistogramParams p{12, static_cast<uint8_t>(f.channels), &m, &published};
        HistogramCounts c;
        CalcHistogramUshort(p, oneChannel, f.data.data(), f.width, f.height, true, c);
        EXPECT_EQ(c.luma[0], 35u);
        for (int i = 1; i < 256; ++i) ASSERT_EQ(c.luma[i], 0u);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(published.luma[i], i == 0 ? 35.f : 0.f);
            ASSERT_EQ(published.red[i], published.luma[i]);
            ASSERT_EQ(published.green[i], published.luma[i]);
            ASSERT_EQ(published.blue[i], published.luma[i]);
        }
    }
}

TEST(Histogram, TwelveBitBinsAndSamplesBeyondTheDepth) {
    Frame<uint16_t> f(5, 1, 1, 0);
    const uint16_t samples[] = {4095, 15, 16, 5000, 65535};
    for (uint32_t x = 0; x < 5; ++x) *f.At(x, 0) = samples[x];
    HistogramParams p{12, 1, nullptr, nullptr};
    HistogramCounts c;
    // The shift is 12 - 8 = 4: 15 falls in bin 0, 16 in bin 1 and 4095 in bin 255, while 5000
    // would reach 312 if it were not limited.
    CalcHistogramUshort(p, true, f.data.data(), 5, 1, false, c);
    EXPECT_EQ(c.luma[255], 3u) << "4095 and the out-of-depth samples";
    EXPECT_EQ(c.luma[0], 1u);
    EXPECT_EQ(c.luma[1], 1u);

    // Colour samples beyond the depth, and the luma of them, stay in bin 255.
    Frame<uint16_t> rgb(1, 1, 3, 0);
    rgb.At(0, 0)[0] = 65535, rgb.At(0, 0)[1] = 9000, rgb.At(0, 0)[2] = 4096;
    p.channels = 3;
    // The counts still hold 3 in luma[255] from the call above, so the expected 1 needs them
    // cleared first. The luma here is 25344, well beyond 4095.
    CalcHistogramUshort(p, false, rgb.data.data(), 1, 1, false, c);
    EXPECT_EQ(c.red[255], 1u);
    EXPECT_EQ(c.green[255], 1u);
    EXPECT_EQ(c.blue[255], 1u);
    EXPECT_EQ(c.luma[255], 1u);
}

TEST(Histogram, OneChannelFormLeavesColourCountsAlone) {
    Frame<uint8_t> f(3, 2, 1, 0);
    HistogramParams p{8, 1, nullptr, nullptr};
    HistogramCounts c;
    // The marker value shows that the one-channel form neither counts into these arrays nor clears
    // them, so a caller must not take them for counts afterwards.
    for (int i = 0; i < 256; ++i) c.red[i] = c.green[i] = c.blue[i] = 77;
    CalcHistogramByte(p, true, f.data.data(), 3, 2, false, c);
    EXPECT_EQ(c.luma[0], 6u);
    EXPECT_EQ(c.red[3], 77u);
    EXPECT_EQ(c.blue[200], 77u);
}

template <typename Sample>
void CheckAgainstOracle(uint32_t depth, uint32_t channels, bool bgr) {
    std::mt19937 rng(depth * 10 + channels + bgr);
    const uint32_t maxValue = (1u << depth) - 1;
    // Padding at the largest value would land in bin 255 if read: with 3 channels a row of 39
    // samples is padded to 40.
    Frame<Sample> f(13, 9, channels, static_cast<Sample>(maxValue));
    HistogramCounts expected = {};
    const uint32_t shift = depth > 8 ? depth - 8 : 0;
    for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x) {
            Sample* px = f.At(x, y);
            for (uint32_t c = 0; c < channels; ++c)
                px[c] = static_cast<Sample>(rng() % (maxValue + 1));
            const uint32_t r = px[bgr ? 2 : 0], g = px[1], b = px[bgr ? 0 : 2];
            // The luma is formed at full depth and shifted last. At 10 bits green 7 alone gives 4
            // >> 2 = 1, while shifting the samples first would give 0.
            ++expected.luma[TableLuma(r, g, b) >> shift];
            ++expected.red[r >> shift];
            ++expected.green[g >> shift];
            ++expected.blue[b >> shift];
        }
    // A two-row strip starting at row 3 must count just those rows.
    HistogramCounts strip = {};
    for (uint32_t y = 3; y < 5; ++y)
        for (uint32_t x = 0; x < f.width; ++x) {
            const Sample* px = f.At(x, y);
            ++strip.green[px[1] >> shift];
        }

    HistogramParams p{static_cast<uint8_t>(depth), static_cast<uint8_t>(channels), nullptr,
                      nullptr};
    HistogramCounts c, s;
    // The branch not taken must be dropped at compile time, because its functions take a pointer
    // to the other sample type.
    if constexpr (sizeof(Sample) == 2) {
        auto fn = bgr ? CalcHistogramUshortBgr : CalcHistogramUshort;
        fn(p, false, f.data.data(), f.width, f.height, false, c);
        // A strip is a pointer to its first row and a row count. The width stays that of the
        // frame, since no pitch is passed and the rows keep their padding.
        fn(p, false, f.At(0, 3), f.width, 2, false, s);
    } else {
        auto fn = bgr ? CalcHistogramByteBgr : CalcHistogramByte;
        fn(p, false, f.data.data(), f.width, f.height, false, c);
        fn(p, false, f.At(0, 3), f.width, 2, false, s);
    }
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(c.luma[i], expected.luma[i]) << i;
        ASSERT_EQ(c.red[i], expected.red[i]) << i;
        ASSERT_EQ(c.green[i], expected.green[i]) << i;
        ASSERT_EQ(c.blue[i], expected.blue[i]) << i;
        ASSERT_EQ(s.green[i], strip.green[i]) << i;
    }
}

TEST(Histogram, ThreeChannelCountsMatchTheDefinition) {
    for (bool bgr : {false, true}) {
        for (uint32_t channels : {3u, 4u}) {
            CheckAgainstOracle<uint8_t>(8, channels, bgr);
            for (uint32_t depth : {10u, 12u, 16u})
                CheckAgainstOracle<uint16_t>(depth, channels, bgr);
        }
    }
}

TEST(Histogram, StripsAddUpToTheWholeFrame) {
    std::mt19937 rng(3);
    Frame<uint8_t> f(11, 12, 3, 0);
    for (auto& v : f.data) v = static_cast<uint8_t>(rng());
    std::mutex m;
    PlHistogram whole, strips;
    HistogramParams p{8, 3, &m, &whole};
    HistogramCounts all, parts[3];
    CalcHistogramByte(p, false, f.data.data(), 11, 12, true, all);
    // Publishing is off here because p still points at whole, which the strips are compared with.
    // They start at rows 0, 4 and 8.
    for (int s = 0; s < 3; ++s) CalcHistogramByte(p, false, f.At(0, 4 * s), 11, 4, false, parts[s]);
    PublishHistogram(parts, 3, false, m, strips);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(strips.luma[i], whole.luma[i]);
        ASSERT_EQ(strips.red[i], whole.red[i]);
        ASSERT_EQ(strips.green[i], whole.green[i]);
        ASSERT_EQ(strips.blue[i], whole.blue[i]);
    }
    // One-channel strips publish their luma into all four arrays.
    PublishHistogram(parts, 3, true, m, strips);
    // The arrays still hold the three-channel result, so publishing must replace their contents,
    // not add to them.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(strips.blue[i], whole.luma[i]);
}

}  // namespace
}  // namespace vandrel
