// The automatic exposure's brightness measures against values worked out by
// hand on small frames whose rows differ, so that reading the rows bottom-up
// instead of top-down, or the wrong columns, gives another answer.
#include "isp/measure/brightness_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vandrel {
namespace {

// A frame whose memory row r holds value(r, x) at column x.
template <typename T, typename F>
std::vector<T> Frame(int width, int height, F value) {
    std::vector<T> v(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) v[static_cast<size_t>(r) * width + x] = value(r, x);
    return v;
}

// Image rows are the camera's rows as it sent them, the top row first: the
// demosaic puts image row 0 at the top of the picture.
TEST(BrightnessMeasure, PlainAverageReadsTheImageRowsTopDown) {
    // Memory row r holds 10 x (r + 1); column 0 is 0.
    const auto bytes = Frame<uint8_t>(4, 4, [](int r, int x) { return x == 0 ? 0 : 10 * (r + 1); });
    const MeasureFrame<uint8_t> f{bytes.data(), 4, 4};
    // Image rows 0 and 1 = memory rows 0 and 1 (10 and 20), columns 1..3.
    EXPECT_EQ(GetAverageIntensityByte(f, {1, 0, 4, 2}), 15u);
    EXPECT_EQ(GetAverageIntensityByte(f, {1, 3, 4, 4}), 40u);  // the bottom row
    // Stored bottom row first: image rows 0 and 1 = memory rows 3 and 2.
    EXPECT_EQ(GetAverageIntensityByte({bytes.data(), 4, 4, true}, {1, 0, 4, 2}), 35u);
    EXPECT_EQ(GetAverageIntensityByte(f, {0, 3, 1, 4}), 0u);   // column 0 only
    EXPECT_EQ(GetAverageIntensityByte(f, {0, 0, 4, 4}), 18u);  // (3 x 100) / 16 = 18.75

    // 12-bit samples scale down by 16, after the mean: (4000 + 4015) / 2 / 16 = 250.
    const auto words = Frame<uint16_t>(
        2, 2, [](int r, int x) { return static_cast<uint16_t>(r == 1 ? 4000 + 15 * x : 0); });
    EXPECT_EQ(GetAverageIntensityUshort({words.data(), 2, 2}, {0, 1, 2, 2}, 12), 250u);
    EXPECT_EQ(GetAverageIntensityUshort({words.data(), 2, 2}, {0, 1, 2, 2}, 8), 4007u);
    EXPECT_EQ(GetAverageIntensityUshort({words.data(), 2, 2}, {0, 0, 2, 1}, 12), 0u);
}

TEST(BrightnessMeasure, BrightestPercentTakesTheTopSamplesAndAPartOfTheLastBin) {
    struct Case {
        const char* name;
        std::vector<uint8_t> samples;  // one image row
        uint32_t percent;
        uint32_t expected;
    };
    const Case cases[] = {
        // 10 samples, 20 %: the top two, (90 + 80) / 2.
        {"top two of ten", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 20, 85},
        // 10 %: one sample, 90.
        {"one sample", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 10, 90},
        // Fewer than one sample wanted: still one.
        {"at least one", {5, 6, 7, 200}, 1, 200},
        // The last bin counted partially: 3 of the four 100s after the 250.
        {"partial bin", {100, 100, 100, 100, 250, 0, 0, 0, 0, 0}, 40, (250 + 300) / 4},
        // 99 %: all but the lowest of 100 samples of 1..100: (5050 - 1) / 99 = 51.
        {"nearly all", {}, 99, 51},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row = c.samples;
        if (row.empty())
            for (int i = 1; i <= 100; ++i) row.push_back(static_cast<uint8_t>(i));
        const int w = static_cast<int>(row.size());
        std::vector<uint32_t> histogram(256, 7);  // stale counts must be cleared
        EXPECT_EQ(
            PeakAverageIntensityByte({row.data(), w, 1}, {0, 0, w, 1}, c.percent, histogram.data()),
            c.expected)
            << c.name;
    }
}

// 2^bits bins for 16-bit samples: 12-bit samples 4095 and 16 must not fall
// into the same bin, and a sample beyond the depth counts as the largest.
TEST(BrightnessMeasure, DeepPercentMeasureHasABinForEverySampleValue) {
    const std::vector<uint16_t> row = {16, 4095, 4095, 60000, 32, 48, 64, 80};
    std::vector<uint32_t> histogram(4096);
    // 25 %: the top two, 4095 and 4095 (60000 counted as 4095): 4095 / 16 = 255.
    EXPECT_EQ(
        PeakAverageIntensityUshort({row.data(), 8, 1}, {0, 0, 8, 1}, 25, 12, histogram.data()),
        255u);
    // 50 % of the four from 4: 80, 64, 48, 32: 56 / 16 = 3.
    EXPECT_EQ(
        PeakAverageIntensityUshort({row.data(), 8, 1}, {4, 0, 8, 1}, 50, 12, histogram.data()),
        (80 + 64) / 2 / 16);
    // 16-bit samples: 65536 bins.
    std::vector<uint32_t> wide(65536);
    const std::vector<uint16_t> deep = {65535, 256, 512, 1024};
    EXPECT_EQ(PeakAverageIntensityUshort({deep.data(), 4, 1}, {0, 0, 4, 1}, 25, 16, wide.data()),
              255u);
    EXPECT_EQ(PeakAverageIntensityUshort({deep.data(), 4, 1}, {1, 0, 4, 1}, 34, 16, wide.data()),
              4u);  // the top one of three: 1024 / 256
}

// Packed frames read as their unpacked samples: two in three bytes.
TEST(BrightnessMeasure, PackedFramesMeasureTheirTwelveBitSamples) {
    const int w = 6, h = 3;
    const auto samples = Frame<uint16_t>(
        w, h, [](int r, int x) { return static_cast<uint16_t>((r * 1000 + x * 333 + 7) & 0xFFF); });
    std::vector<uint8_t> packed(static_cast<size_t>(w) * h * 3 / 2);
    for (size_t i = 0; i < samples.size(); i += 2) {
        const uint16_t a = samples[i], b = samples[i + 1];
        packed[i / 2 * 3] = static_cast<uint8_t>(a & 0xFF);
        packed[i / 2 * 3 + 1] = static_cast<uint8_t>((a >> 8) | (b & 0x0F) << 4);
        packed[i / 2 * 3 + 2] = static_cast<uint8_t>(b >> 4);
    }
    const MeasureRect rects[] = {{0, 0, 6, 3}, {1, 1, 4, 3}, {3, 0, 4, 1}};
    for (const MeasureRect& rc : rects) {
        EXPECT_EQ(GetAverageIntensityPacked12({packed.data(), w, h}, rc),
                  GetAverageIntensityUshort({samples.data(), w, h}, rc, 12));
        std::vector<uint32_t> a(4096), b(4096);
        EXPECT_EQ(PeakAverageIntensityPacked12({packed.data(), w, h}, rc, 30, a.data()),
                  PeakAverageIntensityUshort({samples.data(), w, h}, rc, 30, 12, b.data()));
    }
}

TEST(BrightnessMeasure, YuvLumaOfEachLayout) {
    int32_t luma[256];
    for (int i = 0; i < 256; ++i) luma[i] = static_cast<int32_t>((i - 16) * 1.164);
    // One row of four pixels. VUYY: groups V U Y0 Y1; UYVY: U Y per pixel.
    const std::vector<uint8_t> vuyy = {200, 210, 116, 216, 201, 211, 66, 166};
    EXPECT_EQ(GetAverageIntensityYuv({vuyy.data(), 4, 1}, {0, 0, 4, 1}, YuvLayout::kVuyy, luma),
              static_cast<uint32_t>((luma[116] + luma[216] + luma[66] + luma[166]) / 4));
    EXPECT_EQ(GetAverageIntensityYuv({vuyy.data(), 4, 1}, {1, 0, 3, 1}, YuvLayout::kVuyy, luma),
              static_cast<uint32_t>((luma[216] + luma[66]) / 2));
    const std::vector<uint8_t> uyvy = {128, 100, 128, 150, 128, 200, 128, 250};
    EXPECT_EQ(GetAverageIntensityYuv({uyvy.data(), 4, 1}, {2, 0, 4, 1}, YuvLayout::kUyvy, luma),
              static_cast<uint32_t>((luma[200] + luma[250]) / 2));
    // Luma below 16 is negative: a black frame measures 0, not a wrapped sum.
    const std::vector<uint8_t> black(8, 0);
    EXPECT_EQ(GetAverageIntensityYuv({black.data(), 4, 1}, {0, 0, 4, 1}, YuvLayout::kUyvy, luma),
              0u);
}

TEST(BrightnessMeasure, GmcyBytesFromTwiceTheLeftEdgeWithinTheRow) {
    // A row of 10 bytes 0, 10, 20, ... 90.
    const auto bytes = Frame<uint8_t>(10, 2, [](int r, int x) { return (r + 1) * 10 * x / 2; });
    // The centre fifth of 10: left 4, right 6: bytes 8 and 9 of each row.
    // Image row 0 = memory row 0: 40, 45; image row 1: 80, 90.
    EXPECT_EQ(GetAverageIntensityGmcy({bytes.data(), 10, 2}, {4, 0, 6, 1}), (40 + 45) * 3 / 2 / 2);
    EXPECT_EQ(GetAverageIntensityGmcy({bytes.data(), 10, 2}, {4, 1, 6, 2}), (80 + 90) * 3 / 2 / 2);
    // A span reaching past the row is cut at its end: left 4, right 8 reads
    // bytes 8 and 9 only.
    EXPECT_EQ(GetAverageIntensityGmcy({bytes.data(), 10, 2}, {4, 1, 8, 2}), (80 + 90) * 3 / 2 / 2);
    // Nothing of the row left: no measure.
    EXPECT_EQ(GetAverageIntensityGmcy({bytes.data(), 10, 2}, {5, 0, 8, 1}), -1);
}

TEST(BrightnessMeasure, CameraSumsWeightTheColoursAndScaleDeepSensors) {
    struct Case {
        int64_t sums[3];
        uint64_t pixels;
        uint8_t bits;
        int32_t expected;
    };
    const Case cases[] = {
        // 0.299 x 100.5 + 0.587 x 200.5 + 0.114 x 50.5 = 153.5 per pixel.
        {{1005, 2005, 505}, 10, 8, 153},
        {{16080, 32080, 8080}, 10, 12, 153},  // 12-bit sums: / 16
        {{0, 0, 0}, 10, 8, 0},
        {{5, 5, 5}, 0, 8, 0},  // no pixels: nothing to divide by
        // Sums far beyond any frame saturate instead of overflowing.
        {{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), 0},
         1,
         8,
         std::numeric_limits<int32_t>::max()},
        {{-3000, -3000, -3000}, 10, 8, -300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAverageIntensityIsp(c.sums, c.pixels, c.bits), c.expected)
            << c.sums[0] << " " << c.pixels << " " << int{c.bits};
}

}  // namespace
}  // namespace vandrel
