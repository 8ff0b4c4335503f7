// The level range as the histogram page and panel edit it.
#include <gtest/gtest.h>

#include "dshow/pages_shared/histogram_levels.h"

namespace vandrel::pages {
namespace {

// Entries 0 to 2 are the colours and entry 3 is gray; kChannelRgb is no entry but stands for the
// three colours together.
LevelRange Range(std::array<std::uint16_t, 4> low, std::array<std::uint16_t, 4> high) {
    LevelRange range;
    range.low = low;
    range.high = high;
    return range;
}

void ExpectRange(const LevelRange& range, std::array<std::uint16_t, 4> low,
                 std::array<std::uint16_t, 4> high, const char* what) {
    EXPECT_EQ(range.low, low) << what;
    EXPECT_EQ(range.high, high) << what;
}

// The RGB view spans all three colours: the smallest low, min(10, 20, 5) = 5, and the largest
// high, max(200, 250, 240) = 250. Gray's 7 and 100 take no part.
TEST(HistogramLevels, ShownAndMergedColourLevels) {
    LevelRange range = Range({10, 20, 5, 7}, {200, 250, 240, 100});
    EXPECT_EQ(ShownLevels(range, kChannelRgb).left, 5u);
    EXPECT_EQ(ShownLevels(range, kChannelRgb).right, 250u);
    EXPECT_EQ(ShownLevels(range, 1).left, 20u);
    EXPECT_EQ(ShownLevels(range, kChannelGray).right, 100u);
    // Merging writes the span shown for RGB back into each colour, so their separate levels are
    // lost.
    MergeColourLevels(range);
    ExpectRange(range, {5, 5, 5, 7}, {250, 250, 250, 100}, "gray entry untouched");
}

// One edit: the channel, the side it changes (left is low, right is high), the new value and both
// level arrays expected afterwards.
struct EditCase {
    const char* what;
    unsigned channel;
    bool left;
    unsigned value;
    std::array<std::uint16_t, 4> low, high;  // afterwards
};

// A typed value replaces its side, and if low then exceeds high the two change places. For RGB the
// other side is first taken from the merged span: 250 typed left meets the largest high, 200, and
// all colours end at 200..250. Equal values are left equal, unlike after a drop.
TEST(HistogramLevels, TypedValues) {
    const EditCase cases[] = {
        {"RGB left above the largest high swaps",
         kChannelRgb,
         true,
         250,
         {200, 200, 200, 0},
         {250, 250, 250, 255}},
        {"RGB left below", kChannelRgb, true, 30, {30, 30, 30, 0}, {200, 200, 200, 255}},
        {"RGB right below the smallest low swaps",
         kChannelRgb,
         false,
         5,
         {5, 5, 5, 0},
         {10, 10, 10, 255}},
        {"one channel left crossing swaps", 2, true, 220, {10, 20, 170, 0}, {190, 180, 220, 255}},
        {"one channel right", 0, false, 90, {10, 20, 30, 0}, {90, 180, 170, 255}},
        {"equal values stay equal",
         kChannelGray,
         true,
         255,
         {10, 20, 30, 255},
         {190, 180, 170, 255}},
    };
    for (const EditCase& c : cases) {
        LevelRange range = Range({10, 20, 30, 0}, {190, 180, 170, 255});
        // The RGB cases start from colours that differ more, so a colour that missed the merge
        // would show up.
        if (c.channel == kChannelRgb) range = Range({10, 40, 60, 0}, {200, 150, 100, 255});
        TypeLevel(range, c.channel, c.left, c.value);
        ExpectRange(range, c.low, c.high, c.what);
    }
}

// An RGB drop sets only the side dragged and leaves the other side's differing levels alone. When
// both sides meet, each moves one level outwards: 20 on 20 becomes 19 and 21. At 0 only the high
// side can move, giving 0 and 1.
TEST(HistogramLevels, DroppedMarkersWidenWhenTheyMeet) {
    const LevelRange start = Range({10, 20, 30, 0}, {190, 180, 170, 0});
    const EditCase cases[] = {
        {"RGB left takes the value alone",
         kChannelRgb,
         true,
         120,
         {120, 120, 120, 0},
         {190, 180, 170, 0}},
        {"right onto left", 1, false, 20, {10, 19, 30, 0}, {190, 21, 170, 0}},
        {"at level 0", kChannelGray, true, 0, {10, 20, 30, 0}, {190, 180, 170, 1}},
        {"left past right swaps", 0, true, 200, {190, 20, 30, 0}, {200, 180, 170, 0}},
    };
    for (const EditCase& c : cases) {
        LevelRange range = start;
        DropMarker(range, c.channel, c.left, c.value);
        ExpectRange(range, c.low, c.high, c.what);
    }
    // At the upper end only the low side can give way, so 255 on 255 becomes 254 and 255.
    LevelRange top = Range({0, 0, 0, 255}, {255, 255, 255, 255});
    DropMarker(top, kChannelGray, false, 255);
    ExpectRange(top, {0, 0, 0, 254}, {255, 255, 255, 255}, "at level 255");
}

// The same ordering and widening as for a drop, but returned as a separate result: 200 and 100 are
// drawn as 100 and 200 while the range passed in is const and keeps its values.
TEST(HistogramLevels, DrawnLevelsOrderAndWidenForDrawingOnly) {
    const LevelRange range = Range({200, 40, 0, 255}, {100, 40, 0, 255});
    EXPECT_EQ(DrawnLevels(range, 0).left, 100u);
    EXPECT_EQ(DrawnLevels(range, 0).right, 200u);
    EXPECT_EQ(DrawnLevels(range, 1).left, 39u);
    EXPECT_EQ(DrawnLevels(range, 1).right, 41u);
    EXPECT_EQ(DrawnLevels(range, 2).right, 1u);
    EXPECT_EQ(DrawnLevels(range, 3).left, 254u);
}

}  // namespace
}  // namespace vandrel::pages
