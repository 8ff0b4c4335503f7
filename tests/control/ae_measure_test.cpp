// Which measure a frame gets, and where the rectangle lies on its data: by
// pixel format, percent setting, the camera's own measurement and sums, and
// the region of interest. Frames are 64 x 48; the exposure rectangle is the
// set to [25, 19, 37, 28), and everything outside it reads 250, so a
// misplaced rectangle shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "control/ae_measure.h"
#include "control/control_fixture.h"
#include "control/stats_trailer.h"

namespace vandrel::test {
namespace {

constexpr int kW = 64, kH = 48;
constexpr PlRect kAe{25, 19, 37, 28};

// Picture row y of a raw frame is memory row y: the demosaic turns the
// camera's first row into the picture's top. `bottomUp` stores it the other
// way round, as a YUV frame or an upside-down picture has it.
template <typename T>
std::vector<T> FrameWith(int w, int h, const PlRect& rect, T inside, T outside,
                         bool bottomUp = false) {
    std::vector<T> v(static_cast<size_t>(w) * h, outside);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const int row = bottomUp ? h - 1 - y : y;
        for (int x = rect.left; x < rect.right; ++x) v[static_cast<size_t>(row) * w + x] = inside;
    }
    return v;
}

struct Rig {
    explicit Rig(uint8_t format, uint64_t extraFlags = 0, uint8_t percent = 0)
        : owner([&] {
              PlModelInfo m = ColourModel(12);
              m.flags |= extraFlags;
              return m;
          }()) {
        owner.resIndex = 3;  // 64 x 48
        MakePipeline(owner, format);
        p = owner.Live();
        if (!p) return;
        p->settings.aePercent = percent;
        p->aeRect[0] = kAe.left;
        p->aeRect[1] = kAe.top;
        p->aeRect[2] = kAe.right;
        p->aeRect[3] = kAe.bottom;
    }
    bool Measure(const void* data, uint8_t format, int32_t& b, const AeFrameView* base = nullptr) {
        AeFrameView v = base ? *base : AeFrameView{};
        v.data = static_cast<const uint8_t*>(data);
        v.pixelFormat = format;
        if (!v.info) v.info = &info;
        return MeasureBrightness(*p, v, b);
    }
    ControlOwner owner;
    PlPipeline* p = nullptr;
    OrvixcamFrameInfo info{};
};

TEST(AeMeasure, ByPixelFormatAndPercent) {
    struct Case {
        const char* name;
        uint8_t format;
        uint8_t percent;
        uint64_t flags;
        std::function<std::vector<uint8_t>()> frame;
        bool measured;
        int32_t expected;
    };
    auto bytes = [](uint8_t inside) {
        return [inside] { return FrameWith<uint8_t>(kW, kH, kAe, inside, 250); };
    };
    auto words = [](uint16_t inside) {
        return [inside] {
            const auto w = FrameWith<uint16_t>(kW, kH, kAe, inside, 4000);
            std::vector<uint8_t> out(w.size() * 2);
            std::memcpy(out.data(), w.data(), out.size());
            return out;
        };
    };
    // Half the rectangle's rows 60, half 180 (rows 19..23 and 24..27 of 9: 5 x 60, 4 x 180).
    auto halves = [] {
        std::vector<uint8_t> v = FrameWith<uint8_t>(kW, kH, kAe, 60, 250);
        for (int y = 24; y < 28; ++y)
            for (int x = kAe.left; x < kAe.right; ++x) v[static_cast<size_t>(y) * kW + x] = 180;
        return v;
    };
    // Two bytes a pixel; the luma bytes carry `y`, the others 250. The frame
    // is copied into the bottom-up picture as it is: its first row is the
    // picture's bottom.
    auto yuv = [](uint8_t y, bool vuyy) {
        return [y, vuyy] {
            std::vector<uint8_t> v(static_cast<size_t>(kW) * kH * 2, 250);
            for (int row = kAe.top; row < kAe.bottom; ++row)
                for (int x = kAe.left; x < kAe.right; ++x) {
                    const size_t at = vuyy ? 4 * static_cast<size_t>(x / 2) + 2 + (x & 1)
                                           : 2 * static_cast<size_t>(x) + 1;
                    v[static_cast<size_t>(kH - 1 - row) * kW * 2 + at] = y;
                }
            return v;
        };
    };
    const int32_t luma100 = static_cast<int32_t>((100 - 16) * 1.164);
    const Case cases[] = {
        {"RAW8 plain average", kFormatRaw8, 0, 0, bytes(77), true, 77},
        {"percent 100 is the plain average", kFormatRaw8, 100, 0, halves, true,
         (5 * 60 + 4 * 180) / 9},
        {"percent 50: the brightest 54 of 108 samples", kFormatRaw8, 50, 0, halves, true,
         (48 * 180 + 6 * 60) / 54},
        {"RAW12 plain average, scaled", kFormatRaw12, 0, 0, words(1600), true, 100},
        {"RAW12 percent, 4096 bins", kFormatRaw12, 10, 0, words(1615), true, 100},
        {"VUYY luma", kFormatVuyy, 0, 0, yuv(100, true), true, luma100},
        {"UYVY luma", kFormatUyvy, 0, 0, yuv(100, false), true, luma100},
        // No layout rule: measuring them as darkness would drive the
        // exposure to its top, so they end the step with no measure.
        {"YUV411 has no measure", kFormatYuv411, 0, 0, yuv(100, false), false, 0},
        {"YUV444 has no measure", kFormatYuv444, 0, 0, yuv(100, false), false, 0},
        {"RGB888 without camera sums", kFormatRgb888, 0, 0, bytes(77), false, 0},
    };
    for (const Case& c : cases) {
        Rig rig(c.format, c.flags, c.percent);
        ASSERT_NE(rig.p, nullptr) << c.name;
        const std::vector<uint8_t> frame = c.frame();
        int32_t b = -1;
        EXPECT_EQ(rig.Measure(frame.data(), c.format, b), c.measured) << c.name;
        if (c.measured) {
            EXPECT_EQ(b, c.expected) << c.name;
        }
    }
}

// The rectangle is where the user sees it: a raw frame's first row is the
// picture's top, unless the pipeline shows the picture upside down.
TEST(AeMeasure, RawRowsAsThePictureShowsThem) {
    struct Case {
        const char* name;
        bool upsideDown;
        bool storedBottomUp;
        int32_t expected;
    };
    const Case cases[] = {
        {"upright, camera rows top first", false, false, 77},
        {"upright, the rectangle's mirror place is not read", false, true, 250},
        {"upside down, camera rows bottom first", true, true, 77},
        {"upside down, the rectangle's mirror place is not read", true, false, 250},
    };
    // Near the top, far from its mirror place.
    constexpr PlRect kHigh{4, 2, 12, 8};
    for (const Case& c : cases) {
        Rig rig(kFormatRaw8);
        ASSERT_NE(rig.p, nullptr);
        rig.p->upsideDown = c.upsideDown ? 1 : 0;
        const int32_t rect[4] = {kHigh.left, kHigh.top, kHigh.right, kHigh.bottom};
        std::copy(rect, rect + 4, rig.p->aeRect);
        const auto frame = FrameWith<uint8_t>(kW, kH, kHigh, 77, 250, c.storedBottomUp);
        int32_t b = -1;
        ASSERT_TRUE(rig.Measure(frame.data(), kFormatRaw8, b)) << c.name;
        EXPECT_EQ(b, c.expected) << c.name;
    }
}

TEST(AeMeasure, CameraSumsBehindThePixels) {
    // RGB888: three bytes a pixel, then the sums over the rectangle's 108
    // pixels, at the 12-bit sensor's depth: 153 per pixel after / 16.
    Rig rig(kFormatRgb888, MF_AE_HW_RECT);
    std::vector<uint8_t> frame(static_cast<size_t>(kW) * kH * 3 + 64, 0);
    const int64_t sums[3] = {108 * 1608, 108 * 3208, 108 * 808};  // 153.5 after / 16
    std::memcpy(frame.data() + static_cast<size_t>(kW) * kH * 3 + trailer::kExposureSums, sums,
                sizeof sums);
    int32_t b = 0;
    ASSERT_TRUE(rig.Measure(frame.data(), kFormatRgb888, b));
    EXPECT_EQ(b, 153);

    // A 12-bit raw frame in the 16-bit pipeline: the sums follow 2 bytes a
    // pixel and scale down by 16.
    Rig deep(kFormatRaw12, plflag::kHardwareIsp);
    std::vector<uint8_t> raw(static_cast<size_t>(kW) * kH * 2 + 64, 0);
    const int64_t deepSums[3] = {108 * 1608, 108 * 1608, 108 * 1608};  // 100.5 after / 16
    std::memcpy(raw.data() + static_cast<size_t>(kW) * kH * 2, deepSums, sizeof deepSums);
    ASSERT_TRUE(deep.Measure(raw.data(), kFormatRaw12, b));
    EXPECT_EQ(b, 100);
}

TEST(AeMeasure, TheCamerasOwnMeasurement) {
    struct Case {
        uint8_t percent;
        int32_t average, brightest;
        bool measured;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 90, 200, true, 90},
        {30, 90, 200, true, 200},  // percent mode: the brightest-percent value
        {100, 90, 200, true, 90},  // 100 is the plain average
        {0, -1, 200, false, 0},    // not available
        {30, 90, -1, false, 0},
        {0, 1000, 0, true, 255},  // clamped to the 8-bit scale
    };
    for (const Case& c : cases) {
        Rig rig(kFormatRaw8, 0, c.percent);
        rig.p->deviceAeFlag = 1;
        rig.info.brightness = c.average;
        rig.info.brightpercent = c.brightest;
        int32_t b = -1;
        EXPECT_EQ(rig.Measure(nullptr, kFormatRaw8, b), c.measured) << c.average;
        if (c.measured) {
            EXPECT_EQ(b, c.expected);
        }
    }
}

TEST(AeMeasure, RegionOfInterestAndEmptyRectangles) {
    Rig rig(kFormatRaw8);
    int32_t b = 0;
    // The data covers the transfer rectangle [20, 10, 52, 40); the rectangle
    // [25, 19, 37, 28) lies 5 columns and 9 rows into it.
    const PlRect transfer{20, 10, 52, 40};
    const PlRect inData{5, 9, 17, 18};
    const auto data = FrameWith<uint8_t>(32, 30, inData, 66, 250);
    AeFrameView v;
    v.hasRegion = true;
    v.region = {24, 18, 40, 30};
    v.transfer = transfer;
    ASSERT_TRUE(rig.Measure(data.data(), kFormatRaw8, b, &v));
    EXPECT_EQ(b, 66);
    // The sensor cut the region itself: the data is the region.
    const auto region = FrameWith<uint8_t>(16, 12, PlRect{1, 1, 13, 10}, 44, 250);
    v.transfer = v.region;
    ASSERT_TRUE(rig.Measure(region.data(), kFormatRaw8, b, &v));
    EXPECT_EQ(b, 44);
    // The rectangle must lie inside the region.
    for (const PlRect& r : {PlRect{26, 18, 40, 30}, PlRect{24, 20, 40, 30}, PlRect{24, 18, 36, 30},
                            PlRect{24, 18, 40, 27}}) {
        v.region = r;
        v.transfer = r;
        EXPECT_FALSE(rig.Measure(region.data(), kFormatRaw8, b, &v));
    }
    // An empty rectangle, or one wholly off the frame, measures nothing.
    const auto full = FrameWith<uint8_t>(kW, kH, kAe, 77, 250);
    for (const PlRect& r :
         {PlRect{30, 19, 30, 28}, PlRect{70, 19, 80, 28}, PlRect{25, 28, 37, 19}}) {
        rig.p->aeRect[0] = r.left;
        rig.p->aeRect[1] = r.top;
        rig.p->aeRect[2] = r.right;
        rig.p->aeRect[3] = r.bottom;
        EXPECT_FALSE(rig.Measure(full.data(), kFormatRaw8, b)) << r.left << " " << r.right;
    }
    // One reaching past the frame is cut at its edge: [60, 40, 80, 60) reads [60, 40, 64, 48).
    rig.p->aeRect[0] = 60;
    rig.p->aeRect[1] = 40;
    rig.p->aeRect[2] = 80;
    rig.p->aeRect[3] = 60;
    const auto corner = FrameWith<uint8_t>(kW, kH, PlRect{60, 40, 64, 48}, 99, 250);
    ASSERT_TRUE(rig.Measure(corner.data(), kFormatRaw8, b));
    EXPECT_EQ(b, 99);
}

// A packed frame is still packed on the grab thread: its samples are read
// as pairs in three bytes. (The format's model bit also marks a camera that
// sends sums, which come first unless the percent measure is chosen.)
TEST(AeMeasure, PackedFramesInTheSixteenBitPipeline) {
    // Every sample 1608 (0x648): bytes 0x48, 0x86, 0x64 for each pair.
    const size_t packedBytes = (static_cast<size_t>(kW) * kH * 3 / 2 + 15) & ~size_t{15};
    std::vector<uint8_t> packed(packedBytes + 64, 0);
    for (size_t i = 0; i < static_cast<size_t>(kW) * kH * 3 / 2; i += 3) {
        packed[i] = 0x48;
        packed[i + 1] = 0x86;
        packed[i + 2] = 0x64;
    }
    int32_t b = 0;
    Rig rig(kFormatRaw12Pack);
    ASSERT_NE(rig.p, nullptr);
    ASSERT_TRUE(rig.p->sixteenBit);
    ASSERT_TRUE(rig.Measure(packed.data(), kFormatRaw12Pack, b));
    EXPECT_EQ(b, 100);
    rig.p->settings.aePercent = 20;
    ASSERT_TRUE(rig.Measure(packed.data(), kFormatRaw12Pack, b));
    EXPECT_EQ(b, 100);

    // With the model bit: the sums behind the packed size rounded to 16 bytes.
    Rig sums(kFormatRaw12Pack, MF_AE_HW_RECT);
    const int64_t s[3] = {108 * 800, 108 * 800, 108 * 800};  // 50 after / 16
    std::memcpy(packed.data() + packedBytes, s, sizeof s);
    ASSERT_TRUE(sums.Measure(packed.data(), kFormatRaw12Pack, b));
    EXPECT_EQ(b, 50);
    sums.p->settings.aePercent = 20;
    ASSERT_TRUE(sums.Measure(packed.data(), kFormatRaw12Pack, b));
    EXPECT_EQ(b, 100);
}

}  // namespace
}  // namespace vandrel::test
