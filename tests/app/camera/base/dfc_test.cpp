// Dark-field correction: averaging, hot pixels, subtraction and repair on
// frames whose rows are padded to 4 bytes.
#include <gtest/gtest.h>

#include <vector>

#include "camera/base/dfc.h"

namespace {

// Members are initialised in declaration order, so stride must stay ahead of bytes, whose size is
// computed from it. The fill value covers the padding as well.
struct Frame {
    long w, h, stride;
    std::vector<uchar> bytes;
    Frame(long width, long height, uchar fill)
        : w(width),
          h(height),
          stride(ZxDfc::frameStride(width)),
          bytes(static_cast<size_t>(stride * height), fill) {}
    uchar* px(long x, long y) { return bytes.data() + y * stride + x * 3; }
};

struct Calls {
    std::vector<std::vector<int>> progress;
    int completions = 0;
    // One callback serves both kinds of report: a null data pointer means progress, with a frames
    // done out of b, and a non-null one means completion. It is static so that it fits a plain
    // function pointer, and context brings the object back.
    static void record(void* context, int a, int b, void* data) {
        auto* self = static_cast<Calls*>(context);
        if (data)
            ++self->completions;
        else
            self->progress.push_back({a, b});
    }
};

// Runs a whole capture of `frames` through the corrector.
void capture(ZxDfc& dfc, std::vector<Frame>& frames, Calls* calls = nullptr) {
    // False is success here. The announced count equals the number of frames fed below, so the
    // last one ends the accumulation by itself.
    ASSERT_FALSE(dfc.initDfc(frames[0].w, frames[0].h, static_cast<int>(frames.size()),
                             calls ? &Calls::record : nullptr, calls));
    for (Frame& f : frames) EXPECT_FALSE(dfc.dfcRender(f.bytes.data()));
    EXPECT_FALSE(dfc.isAccumulating());
}

TEST(Dfc, AveragesFramesAndReportsProgressThenCompletion) {
    // Width 5: 15 bytes a row, one byte of padding.
    std::vector<Frame> frames{{5, 4, 10}, {5, 4, 20}, {5, 4, 31}};
    ZxDfc dfc;
    Calls calls;
    capture(dfc, frames, &calls);
    ASSERT_TRUE(dfc.isDfcReady());
    // The dark frame is stored without row padding: 60 bytes, where the padded source has 4 * 16 =
    // 64.
    ASSERT_EQ(dfc.darkFrame().size(), 5u * 4u * 3u);
    for (uchar b : dfc.darkFrame()) EXPECT_EQ(b, 20);  // (10 + 20 + 31) / 3
    // The third frame makes no progress entry, as it finishes the average and is reported as the
    // completion instead.
    EXPECT_EQ(calls.progress, (std::vector<std::vector<int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(calls.completions, 1);
}

TEST(Dfc, HotPixelsTable) {
    struct Case {
        const char* name;
        uchar fill;
        long x, y;  // the bright pixel
        size_t expected;
    } cases[] = {
        {"one interior pixel", 0, 7, 5, 1},
        {"on the left column", 0, 0, 5, 0},
        {"on the bottom row", 0, 7, 11, 0},
        {"mean above 64", 100, 7, 5, 0},  // interior sum / all pixels = 72
    };
    for (const Case& c : cases) {
        std::vector<Frame> frames{{17, 12, c.fill}};  // 204 pixels, and a padded row
        frames[0].px(c.x, c.y)[0] = frames[0].px(c.x, c.y)[1] = frames[0].px(c.x, c.y)[2] = 255;
        ZxDfc dfc;
        capture(dfc, frames);
        // The list is flat, x then y for each hot pixel, hence twice the expected count.
        ASSERT_EQ(dfc.hotPixels().size(), 2 * c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(dfc.hotPixels()[0], c.x) << c.name;
            EXPECT_EQ(dfc.hotPixels()[1], c.y) << c.name;
        }
    }
}

TEST(Dfc, SecondCaptureReplacesTheList) {
    ZxDfc dfc;
    std::vector<Frame> first{{17, 17, 0}};
    // Two bright channels out of three are enough, so a hot pixel need not be white.
    first[0].px(3, 3)[2] = 255;
    first[0].px(3, 3)[1] = 255;
    capture(dfc, first);
    ASSERT_EQ(dfc.hotPixels().size(), 2u);
    std::vector<Frame> second{{17, 17, 0}};
    second[0].px(9, 4)[1] = 255;
    second[0].px(9, 4)[2] = 255;
    capture(dfc, second);
    // A list that was appended to would read 3, 3, 9, 4.
    EXPECT_EQ(dfc.hotPixels(), (std::vector<int64_t>{9, 4}));
}

TEST(Dfc, SubtractsWithoutWrappingAndRepairsHotPixels) {
    ZxDfc dfc;
    std::vector<Frame> dark{{6, 5, 20}};  // 18 bytes a row, two of padding
    std::fill_n(dark[0].px(2, 2), 3, 255);
    capture(dfc, dark);
    ASSERT_EQ(dfc.hotPixels(), (std::vector<int64_t>{2, 2}));

    Frame live(6, 5, 100);
    live.px(0, 0)[0] = 5;    // below its dark byte: 0, not 241
    live.px(2, 1)[1] = 180;  // neighbour above the hot pixel
    live.bytes.back() = 77;  // padding stays as it was
    Frame before = live;
    dfc.dfc(live.bytes.data());
    EXPECT_EQ(live.bytes, before.bytes) << "the switch is off";

    dfc.enableDfc(true);
    dfc.dfc(live.bytes.data());
    EXPECT_EQ(live.px(0, 0)[0], 0);
    EXPECT_EQ(live.px(0, 0)[1], 80);
    EXPECT_EQ(live.px(2, 1)[1], 160);
    // (160 + 80 + 80 + 80) / 4 from the corrected neighbours.
    EXPECT_EQ(live.px(2, 2)[1], 100);
    // Subtraction alone would leave 0 here, 100 - 255 held at zero; the 80 comes from the four
    // neighbours, each 100 - 20.
    EXPECT_EQ(live.px(2, 2)[0], 80);
    EXPECT_EQ(live.bytes.back(), 77);
}

TEST(Dfc, NoDarkFrameOrStopBeforeTheFirstFrame) {
    ZxDfc dfc;
    Calls calls;
    dfc.enableDfc(true);
    Frame f(8, 8, 9);
    Frame before = f;
    dfc.dfc(f.bytes.data());
    EXPECT_EQ(f.bytes, before.bytes);

    EXPECT_FALSE(dfc.initDfc(8, 8, 5, &Calls::record, &calls));
    // The same call made during an accumulation ends it and returns true. With no frame taken
    // there is nothing to average, so neither a dark frame nor a completion follows.
    EXPECT_TRUE(dfc.initDfc(8, 8, 5, &Calls::record, &calls)) << "a second init stops";
    EXPECT_FALSE(dfc.isDfcReady());
    EXPECT_EQ(calls.completions, 0);
    EXPECT_TRUE(dfc.dfcRender(f.bytes.data()));

    EXPECT_TRUE(dfc.initDfc(0, 8, 5, nullptr, nullptr));
    EXPECT_TRUE(dfc.initDfc(8, -1, 5, nullptr, nullptr));
    EXPECT_FALSE(dfc.isAccumulating());
}

TEST(Dfc, FramesDuringAnAccumulationAreNotCorrectedAndTheOldDarkFrameStays) {
    ZxDfc dfc;
    std::vector<Frame> dark{{8, 8, 4}};
    capture(dfc, dark);
    dfc.enableDfc(true);
    Calls calls;
    ASSERT_FALSE(dfc.initDfc(8, 8, 3, &Calls::record, &calls));
    Frame f(8, 8, 50);
    Frame before = f;
    // Correction is on and a dark frame of 4 exists, yet the bytes stay at 50 and not 46, because
    // the new average needs raw frames.
    EXPECT_FALSE(dfc.dfcRender(f.bytes.data()));
    EXPECT_EQ(f.bytes, before.bytes);
    // Stopped after one frame of 50: that frame becomes the dark frame.
    EXPECT_TRUE(dfc.initDfc(8, 8, 3, &Calls::record, &calls));
    EXPECT_EQ(calls.completions, 1);
    // The sum is divided by the frames received, not the three asked for, which would give 16.
    EXPECT_EQ(dfc.darkFrame()[0], 50);
}

TEST(Dfc, FrameCountIsClampedSoSumsCannotWrap) {
    ZxDfc dfc;
    ASSERT_FALSE(dfc.initDfc(4, 4, 100000, nullptr, nullptr));
    Frame f(4, 4, 255);
    int rendered = 0;
    // The limit of 1000 keeps the test from hanging should the accumulation never end.
    while (dfc.isAccumulating() && rendered < 1000) {
        dfc.dfcRender(f.bytes.data());
        ++rendered;
    }
    EXPECT_EQ(rendered, ZxDfc::kMaxFrames);
    EXPECT_EQ(dfc.darkFrame()[0], 255);
}

}  // namespace
