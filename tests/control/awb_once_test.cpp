/*
 * Checks the one-shot white balance, which works in place on three-sample pixels. The means of the
 * three samples over a rectangle give one gain per sample, raising the weaker ones to the
 * strongest, and the whole image is then scaled by them. A return of 0 means the image was
 * balanced, 1 that it was left as it was.
 */
#include "control/awb_once.h"

#include <gtest/gtest.h>

#include <vector>

#include "isp/frame_pitch.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

template <typename T>
std::vector<T> Image(int w, int h, T s0, T s1, T s2) {
    // The pitch counts elements of T, not bytes, so the pointer arithmetic below holds for both
    // sample sizes. The 0x5A fill stays in the row padding, where a stray write would show.
    const size_t pitch = sizeof(T) == 2 ? UshortPitch(w, 3) : BytePitch(w, 3);
    std::vector<T> img(pitch * h, 0x5A);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            T* px = img.data() + y * pitch + 3 * x;
            px[0] = s0;
            px[1] = s1;
            px[2] = s2;
        }
    return img;
}

TEST(DllAwbOnce, BalancesTheWholeImageFromTheRectangle) {
    const int w = 5, h = 4;  // 5 x 3 bytes = 15, padded to 16
    auto img = Image<uint8_t>(w, h, 50, 100, 200);
    img[0] = 100;  // outside the rectangle: scaled all the same
    EXPECT_EQ(DllAwbOnce(img.data(), w, h, 1, 1, 3, 3, 8), 0);
    EXPECT_EQ(img[0], 255);    // 100 x 4, capped
    EXPECT_EQ(img[3], 200);    // 50 x 4
    EXPECT_EQ(img[4], 200);    // 100 x 2
    EXPECT_EQ(img[5], 200);    // x 1
    EXPECT_EQ(img[15], 0x5A);  // row padding untouched
}

TEST(DllAwbOnce, DegenerateInputLeavesTheImage) {
    struct Case {
        const char* name;
        uint8_t s0, s1, s2;
        int l, t, r, b, bits;
    };
    // Equal means leave nothing to correct, and a zero mean has no finite gain.
    const Case cases[] = {
        {"equal means", 80, 80, 80, 0, 0, 4, 4, 8},
        {"empty rectangle", 50, 100, 200, 2, 2, 2, 4, 8},
        {"rectangle outside", 50, 100, 200, 10, 10, 20, 20, 8},
        {"zero red", 0, 100, 200, 0, 0, 4, 4, 8},
        {"zero green", 50, 0, 200, 0, 0, 4, 4, 8},
        {"black", 0, 0, 0, 0, 0, 4, 4, 8},
        {"too many bits", 50, 100, 200, 0, 0, 4, 4, 17},
    };
    for (const Case& c : cases) {
        auto img = Image<uint8_t>(4, 4, c.s0, c.s1, c.s2);
        const auto before = img;
        EXPECT_EQ(DllAwbOnce(img.data(), 4, 4, c.l, c.t, c.r, c.b, c.bits), 1) << c.name;
        EXPECT_EQ(img, before) << c.name;
    }
    EXPECT_EQ(DllAwbOnce(nullptr, 4, 4, 0, 0, 4, 4, 8), 1);
    uint8_t one[4] = {1, 2, 3, 0};
    EXPECT_EQ(DllAwbOnce(one, 0, 1, 0, 0, 1, 1, 8), 1);
}

TEST(DllAwbOnce, SixteenBitSamplesCapAtTheDepth) {
    auto img = Image<uint16_t>(3, 2, 1000, 2000, 4000);
    // Rectangle rows count from the top but memory starts with the bottom row, so both odd samples
    // lie outside the rectangle. Were they measured, the first mean would be about 3063 and its
    // gain 1.3 instead of 4.
    img[3] = 4095;   // far beyond x 4 of a 12-bit range
    img[6] = 60000;  // beyond the depth: read as the depth's largest value
    EXPECT_EQ(DllAwbOnce(img.data(), 3, 2, 0, 0, 3, 1, 12), 0);
    // Means of the top row (memory row 1): (1000, 2000, 4000).
    const uint16_t* top = img.data() + UshortPitch(3, 3);
    EXPECT_EQ(top[0], 4000);
    EXPECT_EQ(top[1], 4000);
    EXPECT_EQ(top[2], 4000);
    EXPECT_EQ(img[3], 4095);
    EXPECT_EQ(img[6], 4095);
}

}  // namespace
}  // namespace vandrel
