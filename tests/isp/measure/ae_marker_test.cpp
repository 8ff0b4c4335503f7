#include "isp/measure/ae_marker.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

AeMarkerParams Params(uint32_t w, uint32_t h, uint8_t channels, uint8_t depth, int32_t l, int32_t t,
                      int32_t r, int32_t b) {
    AeMarkerParams p;
    p.width = w, p.height = h, p.channels = channels, p.bitDepth = depth;
    p.aeRect[0] = l, p.aeRect[1] = t, p.aeRect[2] = r, p.aeRect[3] = b;
    return p;
}

TEST(AeMarker, BlinksOnThreeFramesOfFour) {
    const AeMarkerParams p = Params(2, 2, 1, 8, 0, 0, 1, 1);
    int32_t counter = 0;
    std::vector<bool> marked;
    for (int frame = 0; frame < 9; ++frame) {
        std::vector<uint8_t> buffer(8, 10);
        InvertRectByte(p, counter, buffer.data());
        marked.push_back(buffer[0] != 10);
    }
    EXPECT_EQ(marked, (std::vector<bool>{false, true, true, true, false, true, true, true, false}));
    EXPECT_EQ(counter, 9);
}

// Grey 8-bit output of 5 x 4 (rows padded to 8 bytes, bottom-up): exactly the
// pixels of the inclusive rectangle are complemented.
TEST(AeMarker, GreyOutputInvertsExactlyTheRectangle) {
    const uint32_t w = 5, h = 4, pitch = 8;
    const AeMarkerParams p = Params(w, h, 1, 8, 1, 1, 3, 2);
    std::vector<uint8_t> buffer(pitch * h);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> before = buffer;
    int32_t counter = 1;
    InvertRectByte(p, counter, buffer.data());
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t i = 0; i < pitch; ++i) {
            const uint32_t y = h - 1 - row;  // image line of this buffer row
            const bool inside = i < w && i >= 1 && i <= 3 && y >= 1 && y <= 2;
            const uint8_t v = before[row * pitch + i];
            EXPECT_EQ(buffer[row * pitch + i], inside ? 255 - v : v) << row << "," << i;
        }
}

TEST(AeMarker, SixteenBitComplementAtThePipelineDepth) {
    // 12-bit RGBA pixels, one row: the complement is 4095 - v, the fourth sample
    // stays, a sample beyond the depth becomes 0, and the 8-bit view of the
    // marked pixel is 255 - (v >> 4).
    std::vector<uint16_t> buffer = {100, 4095, 5000, 1234, 7, 7, 7, 7};
    int32_t counter = 3;
    InvertRectUshort(Params(2, 1, 4, 12, 0, 0, 0, 0), counter, buffer.data());
    EXPECT_EQ(buffer, (std::vector<uint16_t>{3995, 0, 0, 1234, 7, 7, 7, 7}));
    EXPECT_EQ(buffer[0] >> 4, 255 - (100 >> 4));
}

TEST(AeMarker, RectangleIsClippedAndOrdered) {
    struct Case {
        int32_t l, t, r, b;
        int changed;  // pixels of the 4 x 3 frame that change
    } cases[] = {
        {-5, -5, 100, 100, 12},  // reaching past every border: the whole frame
        {3, 0, 9, 2, 3},         // right beyond the frame: the last column
        {2, 1, 2, 1, 1},         // left = right, top = bottom: one pixel (inclusive)
        {3, 0, 2, 2, 0},         // left > right: nothing
        {0, 2, 3, 1, 0},         // top > bottom: nothing
        {4, 0, 8, 2, 0},         // wholly right of the frame
        {0, -9, 3, -1, 0},       // wholly above the frame
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> buffer(4 * 3 * 3, 1);
        int32_t counter = 1;
        InvertRectUshort(Params(4, 3, 3, 16, c.l, c.t, c.r, c.b), counter, buffer.data());
        int changed = 0;
        for (size_t i = 0; i < buffer.size(); i += 3) changed += buffer[i] != 1;
        EXPECT_EQ(changed, c.changed) << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
}

}  // namespace
}  // namespace vandrel
