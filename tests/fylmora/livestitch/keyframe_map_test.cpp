/*
 * Fills small maps with flat grey frames, so that only position and sequence number tell keyframes
 * apart, and compares the sequence numbers a query returns, in order, with lists worked out by
 * hand.
 */
#include "fylmora/livestitch/keyframe_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace fylmora {
namespace {

std::vector<uint64_t> sequencesOf(const std::vector<const KeyframeMap::Keyframe*>& found) {
    std::vector<uint64_t> out;
    for (const KeyframeMap::Keyframe* k : found) out.push_back(k->sequence);
    return out;
}

TEST(KeyframeMap, OverlappingKeyframesLargestOverlapFirst) {
    KeyframeMap map;
    const cv::Mat grey(48, 64, CV_32F, cv::Scalar(7.6));
    // 64 x 48 frames: 1 at the origin, 2 a quarter width right, 3 half a
    // width right and down, 4 beyond a frame.
    map.add(grey, {0, 0}, 1);
    map.add(grey, {16, 0}, 2);
    map.add(grey, {32, 24}, 3);
    map.add(grey, {70, 0}, 4);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.overlapping({0, 0}, {64, 48}, 0.1, 99, 10)[0]->grey.type(), CV_8U);
    struct Case {
        cv::Point2d at;
        double share;
        uint64_t except;
        size_t count;
        std::vector<uint64_t> found;
    };
    // From the origin, keyframe 2 shares 48 x 48 of the 64 x 48 pixels, 0.75, and so passes a
    // least share of 0.5. From (66, 2), keyframe 4 shares 60 x 46, about 0.9, and 3 only 30 x 26,
    // about 0.25. A least share of 0 still finds nothing where nothing overlaps.
    const Case cases[] = {
        {{0, 0}, 0.1, 99, 10, {1, 2, 3}},  // 3 overlaps a quarter, 4 not at all
        {{0, 0}, 0.5, 99, 10, {1, 2}},    {{0, 0}, 0.1, 1, 10, {2, 3}},
        {{0, 0}, 0.1, 99, 2, {1, 2}},     {{66, 2}, 0.4, 99, 10, {4}},
        {{500, 500}, 0.0, 99, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sequencesOf(map.overlapping(c.at, {64, 48}, c.share, c.except, c.count)), c.found)
            << c.at << " share " << c.share;
    }
}

TEST(KeyframeMap, TheOldestGoFirstWhenTheBudgetIsSpent) {
    const cv::Mat grey(10, 10, CV_8U, cv::Scalar(1));
    KeyframeMap map(250);  // two and a half frames of 100 bytes
    // The third frame makes 300 bytes and pushes out 1, the fourth pushes out 2. All overlap the
    // query equally, and the older is expected first.
    for (uint64_t s = 1; s <= 4; ++s) map.add(grey, {0, 0}, s);
    EXPECT_EQ(sequencesOf(map.overlapping({0, 0}, {10, 10}, 0.5, 0, 10)),
              (std::vector<uint64_t>{3, 4}));
    KeyframeMap none(50);
    none.add(grey, {0, 0}, 1);
    EXPECT_EQ(none.size(), 0u) << "a frame larger than the budget is not kept";
    map.clear();
    EXPECT_EQ(map.size(), 0u);
}

}  // namespace
}  // namespace fylmora
