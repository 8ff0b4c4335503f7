#include "isp/correct/interpolate_defects.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

TEST(InterpolateDefects, OddColumnsUseAboveAndBelowEvenColumnsAllFour) {
    const uint32_t w = 6, h = 5;
    std::vector<uint8_t> frame(w * h * 2);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 3);
    std::vector<uint8_t> expected = frame;
    auto first = [&](std::vector<uint8_t>& f, uint32_t x, uint32_t y) -> uint8_t& {
        return f[2 * (y * w + x)];
    };
    const DefectRecord records[] = {
        {3, 2, 1},   // odd x
        {2, 2, 1},   // even x, after (3, 2) was corrected
        {4, 3, 0},   // flag 0: skipped
        {5, 2, 1},   // no right neighbour column beyond the frame: skipped
        {2, 4, 1},   // no row below: skipped
        {-1, 2, 1},  // outside: skipped
    };
    first(expected, 3, 2) = static_cast<uint8_t>((first(frame, 3, 1) + first(frame, 3, 3)) >> 1);
    first(expected, 2, 2) = static_cast<uint8_t>(
        (first(frame, 1, 2) + first(expected, 3, 2) + first(frame, 2, 1) + first(frame, 2, 3)) >>
        2);
    InterpolateDefects(6, records, w, h, frame.data());
    EXPECT_EQ(frame, expected) << "only the first byte of each corrected pixel changes";
}

}  // namespace
}  // namespace vandrel
