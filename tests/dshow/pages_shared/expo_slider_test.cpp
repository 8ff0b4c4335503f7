// The exposure-time slider's cube-root scale and its inverse.
#include <gtest/gtest.h>

#include "dshow/pages_shared/expo_slider.h"

namespace vandrel::pages {
namespace {

TEST(ExpoSlider, CubeRootPositions) {
    EXPECT_EQ(ExpoSliderRangeOf(100, 2000000).lo, 74u);
    EXPECT_EQ(ExpoSliderRangeOf(100, 2000000).hi, 2000u);
    const struct {
        unsigned time, min, max, position;
    } cases[] = {
        {2000000, 100, 2000000, 2000},
        {5000, 100, 2000000, 271},
        {100, 100, 2000000, 74},        // 73 raised to the minimum
        {3000000, 100, 2000000, 2000},  // 2289 lowered to the maximum
        {0, 100, 2000000, 74},
        {1000, 1000, 1000, 2},  // lo above hi: lo wins
        {250, 10, 500, 1},      // below 1 ms the maximum is 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpoTimeToSlider(c.time, c.min, c.max), c.position) << c.time << " " << c.max;
    }
}

TEST(ExpoSlider, InverseEndsAreExactAndTimesRise) {
    const struct {
        unsigned min, max;
    } ranges[] = {{100, 2000000}, {32, 60000000}, {1, 1000}, {10, 500}, {500, 999}};
    for (const auto& r : ranges) {
        const ExpoSliderRange range = ExpoSliderRangeOf(r.min, r.max);
        EXPECT_GE(range.hi, 1u);
        EXPECT_EQ(SliderToExpoTime(range.lo, r.min, r.max), r.min) << r.max;
        // A one-position slider (below about 1 ms) stands for the lowest time.
        const unsigned top = range.lo < range.hi ? r.max : r.min;
        EXPECT_EQ(SliderToExpoTime(range.hi, r.min, r.max), top) << r.max;
        unsigned previous = r.min;
        for (unsigned position = range.lo; position <= range.hi; ++position) {
            const unsigned time = SliderToExpoTime(position, r.min, r.max);
            EXPECT_GE(time, previous) << position;
            EXPECT_LE(time, r.max) << position;
            previous = time;
        }
    }
    EXPECT_EQ(SliderToExpoTime(271, 100, 2000000), 4975u);
    EXPECT_EQ(SliderToExpoTime(3000, 100, 2000000), 2000000u) << "beyond the end";
}

}  // namespace
}  // namespace vandrel::pages
