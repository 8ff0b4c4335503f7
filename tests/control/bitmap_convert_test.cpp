/*
 * Checks the conversion of camera frames, RGB888 or one of four YUV layouts, into bitmaps of 1, 3
 * or 4 channels. Source rows are packed while output rows start at the padded BytePitch, so the
 * tests size their buffers and find their pixels by that pitch. Expected values are exact, and the
 * last argument, which selects the vector path, must not change a single byte. Arguments that
 * cannot be used leave the output untouched.
 */
#include "control/bitmap_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "isp/frame_pitch.h"
#include "isp/luma_weights.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

TEST(ConvertBitmapFrame, Rgb888RowsLandAtThePaddedPitch) {
    for (int w : {641, 640}) {
        SCOPED_TRACE(w);
        const int h = 3;
        std::vector<uint8_t> frame(static_cast<size_t>(w) * 3 * h);
        // The bytes wrap at 256, so at width 641 row 1 starts with 131 (1923 - 7 x 256). Reading
        // the source at the padded pitch would give 132 instead.
        std::iota(frame.begin(), frame.end(), 0);
        const size_t pitch = BytePitch(w, 3);
        EXPECT_EQ(pitch, w == 641 ? 1924u : 1920u);
        std::vector<uint8_t> out(pitch * h, 0xEE);
        ConvertBitmapFrame(kFormatRgb888, frame.data(), out.data(), w, h, 3, false);
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(0, std::memcmp(out.data() + y * pitch, frame.data() + y * w * 3, w * 3));
            for (size_t pad = w * 3; pad < pitch; ++pad) EXPECT_EQ(out[y * pitch + pad], 0xEE);
        }
    }
}

TEST(ConvertBitmapFrame, VuyyGroups) {
    struct Case {
        uint8_t group[4];
        uint8_t first[3];
        uint8_t second[3];
    };
    // The first pixel takes its luma from the last byte of the group and the second from the third
    // byte: in the first case 255 gives white and 16 gives black. Luma below 16 is clamped to 0,
    // and 235 gives 254, not 255.
    const Case cases[] = {
        {{128, 128, 16, 255}, {255, 255, 255}, {0, 0, 0}},
        {{128, 128, 235, 235}, {254, 254, 254}, {254, 254, 254}},
        {{128, 128, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        ConvertBitmapFrame(kFormatVuyy, c.group, out, 2, 1, 3, false);
        EXPECT_EQ(0, std::memcmp(out, c.first, 3)) << int(c.group[3]);
        EXPECT_EQ(0, std::memcmp(out + 3, c.second, 3)) << int(c.group[3]);
    }
}

// The formats the camera's image processor may send give the same image for
// neutral chroma; 4-channel images get every pixel, the fourth sample 0.
TEST(ConvertBitmapFrame, EveryYuvFormatAndChannelCount) {
    // Bytes per group differ: UYVY and VUYY hold 2 pixels in 4 bytes, YUV444 one in 3, YUV411 four
    // in 6. The 16 pixels therefore take 32, 32, 48 and 24 bytes, which BitmapFrameBytes has to
    // match.
    const int w = 8, h = 2;  // 16 pixels, luma 235 everywhere, chroma neutral
    std::vector<uint8_t> uyvy, yuv444, yuv411, vuyy;
    for (int i = 0; i < w * h / 2; ++i) uyvy.insert(uyvy.end(), {128, 235, 128, 235});
    for (int i = 0; i < w * h / 2; ++i) vuyy.insert(vuyy.end(), {128, 128, 235, 235});
    for (int i = 0; i < w * h; ++i) yuv444.insert(yuv444.end(), {128, 235, 128});
    for (int i = 0; i < w * h / 4; ++i) yuv411.insert(yuv411.end(), {128, 235, 235, 128, 235, 235});
    const std::pair<uint8_t, const std::vector<uint8_t>*> formats[] = {{kFormatUyvy, &uyvy},
                                                                       {kFormatVuyy, &vuyy},
                                                                       {kFormatYuv444, &yuv444},
                                                                       {kFormatYuv411, &yuv411}};
    // A grey image takes the pipeline's luma of the converted pixel.
    const auto grey = static_cast<int>(LumaOfSamples(254, 254, 254));
    for (const auto& [format, frame] : formats) {
        EXPECT_EQ(BitmapFrameBytes(format, w, h), frame->size()) << int(format);
        for (uint8_t c : {uint8_t{3}, uint8_t{4}, uint8_t{1}}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " channels " << int(c));
            const size_t pitch = BytePitch(w, c);
            std::vector<uint8_t> out(pitch * h, 0xEE);
            ConvertBitmapFrame(format, frame->data(), out.data(), w, h, c, false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < c; ++k)
                        EXPECT_EQ(out[y * pitch + x * c + k], k == 3 ? 0 : c == 1 ? grey : 254);
        }
    }
}

TEST(ConvertBitmapFrame, UyvyChromaAndVectorsAgree) {
    const int w = 64, h = 3;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 2);
    // The factor 37 is odd, so any 256 consecutive bytes take every value once. This drives chroma
    // and luma through their full range, including results that must be clamped.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> plain3(BytePitch(w, 3) * h), simd3(plain3.size());
    std::vector<uint8_t> four(BytePitch(w, 4) * h);
    ConvertBitmapFrame(kFormatUyvy, frame.data(), plain3.data(), w, h, 3, false);
    ConvertBitmapFrame(kFormatUyvy, frame.data(), simd3.data(), w, h, 3, true);
    ConvertBitmapFrame(kFormatUyvy, frame.data(), four.data(), w, h, 4, false);
    // Whole buffers can be compared because 64 x 3 = 192 bytes is already a multiple of 4, leaving
    // no padding.
    EXPECT_EQ(plain3, simd3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(four[y * BytePitch(w, 4) + x * 4 + k],
                          plain3[y * BytePitch(w, 3) + x * 3 + k]);
}

TEST(ConvertBitmapFrame, UnusableArgumentsWriteNothing) {
    uint8_t frame[16] = {}, out[64];
    std::fill(std::begin(out), std::end(out), 0xEE);
    // Each call spoils one argument of an otherwise usable 2 x 2 UYVY conversion: the format, the
    // width, the channel count, then the source pointer. A call that went ahead would overwrite
    // the 0xEE fill.
    ConvertBitmapFrame(kFormatRaw8, frame, out, 2, 2, 3, false);
    ConvertBitmapFrame(kFormatUyvy, frame, out, 0, 2, 3, false);
    ConvertBitmapFrame(kFormatUyvy, frame, out, 2, 2, 2, false);
    ConvertBitmapFrame(kFormatUyvy, nullptr, out, 2, 2, 3, false);
    for (uint8_t v : out) EXPECT_EQ(v, 0xEE);
    EXPECT_TRUE(IsBitmapFormat(kFormatRgb888));
    EXPECT_TRUE(IsBitmapFormat(kFormatYuv411));
    EXPECT_FALSE(IsBitmapFormat(kFormatRaw8));
    EXPECT_FALSE(IsBitmapFormat(kFormatGmcy8));
}

}  // namespace
}  // namespace vandrel
