/*
 * Checks the in-place repair of listed pixels in interleaved 8-bit images, where a pixel takes the
 * truncated mean of whichever direct neighbours exist. Image builds a ramp with padded rows, the
 * repair changes it through a flat list of x, y values, and At reads samples back. Image and At
 * must use the same BytePitch, or the expectations would be read from the wrong samples.
 */
#include "control/defect_list_rgb.h"

#include <gtest/gtest.h>

#include <vector>

#include "isp/frame_pitch.h"

namespace vandrel {
namespace {

// 5 x 3 image, 3 channels, every sample its pixel's x * 10 + y, padding 0xEE.
std::vector<uint8_t> Image(int w, int h, uint8_t c) {
    const size_t pitch = BytePitch(w, c);
    std::vector<uint8_t> img(pitch * h + 16, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k)
                img[y * pitch + x * c + k] = static_cast<uint8_t>(x * 10 + y);
    return img;
}

uint8_t At(const std::vector<uint8_t>& img, int w, uint8_t c, int x, int y, int k) {
    return img[y * BytePitch(w, c) + x * c + k];
}

TEST(RepairDefectListRgb, InteriorBorderAndCornerPixels) {
    struct Case {
        const char* name;
        uint16_t x, y;
        uint8_t expected;
    };
    // The divisor is the number of neighbours present: four inside, three on an edge, two in a
    // corner. The left edge gives (11 + 0 + 2) / 3 = 4, the remainder dropped.
    const Case cases[] = {
        {"interior", 2, 1, (10 + 1 + 30 + 1 + 20 + 0 + 20 + 2) >> 2},
        {"left edge", 0, 1, (10 + 1 + 0 + 0 + 0 + 2) / 3},
        {"right edge", 4, 1, (30 + 1 + 40 + 0 + 40 + 2) / 3},
        {"top row", 2, 0, (10 + 30 + 20 + 1) / 3},
        {"bottom row", 2, 2, (10 + 2 + 30 + 2 + 20 + 1) / 3},
        {"corner", 0, 0, (10 + 0 + 1) / 2},
        {"last corner", 4, 2, (30 + 2 + 40 + 1) / 2},
    };
    for (const Case& c : cases) {
        for (uint8_t channels : {uint8_t{3}, uint8_t{4}}) {
            auto img = Image(5, 3, channels);
            const uint16_t list[2] = {c.x, c.y};
            RepairDefectListRgb(img.data(), 5, 3, channels, list, 2);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(At(img, 5, channels, c.x, c.y, k), c.expected) << c.name;
            // A fourth channel keeps its ramp value: at (0, 1) it stays 1 while the colours become
            // 4.
            if (channels == 4) {
                EXPECT_EQ(At(img, 5, channels, c.x, c.y, 3), c.x * 10 + c.y) << c.name;
            }
        }
    }
}

TEST(RepairDefectListRgb, EntriesOutsideAndAHalfPairAreIgnored) {
    auto img = Image(5, 3, 3);
    const auto before = img;
    const uint16_t list[5] = {5, 0, 0, 3, 2};  // x beyond, y beyond, then half a pair
    RepairDefectListRgb(img.data(), 5, 3, 3, list, 5);
    EXPECT_EQ(img, before);
    // The last argument counts values, not pairs, so list + 1 with 2 is the pair (0, 0).
    RepairDefectListRgb(img.data(), 1, 1, 3, list + 1, 2);  // a lone pixel has no neighbours
    EXPECT_EQ(img, before);
}

}  // namespace
}  // namespace vandrel
