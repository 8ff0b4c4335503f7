// Preparation of a defect list for its frame and the repair rules: interior
// pixels from four neighbours, edge pixels from the one away from the edge,
// region frames by the region's own bounds.
#include "control/defect_repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "control/defect_lists.h"

namespace vandrel {
namespace {

// Fills only the decoded positions. The repair functions read `entries`, so PrepareDefects must
// run first for the frame size in question.
DefectList ListOf(std::initializer_list<std::pair<int16_t, int16_t>> positions) {
    DefectList list;
    for (auto [x, y] : positions) list.decoded.push_back({x, y, 0});
    return list;
}

// Frame samples 10 x y + x (rows of `w`), large enough to tell neighbours apart.
template <typename T>
std::vector<T> Ramp(int w, int h) {
    std::vector<T> f(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[static_cast<size_t>(y) * w + x] = static_cast<T>(10 * y + x);
    return f;
}

// Preparation drops what lies outside the frame and keeps the order of the rest. Here (10, 3),
// (-1, 2) and (4, 6) go, because x must be below 10 and y below 6.
TEST(PrepareDefects, EdgeEntriesStayAndOutsideOnesGo) {
    DefectList list =
        ListOf({{0, 3}, {1, 3}, {2, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {-1, 2}, {4, 6}});
    PrepareDefects(list, 10, 6);
    std::vector<std::pair<int, int>> kept;
    std::vector<int> flags;
    for (const DefectRecord& e : list.entries) {
        kept.emplace_back(e.x, e.y);
        flags.push_back(e.flag);
    }
    EXPECT_EQ(kept,
              (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {7, 3}, {8, 3}, {9, 3}}))
        << "x = w - 1 is the last column, not a position to move to 0";
    // The flag is 1 when all four neighbours two pixels away lie in the frame: x = 2 reaches 0 and
    // x = 7 reaches 9, while 1 and 8 would reach outside.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(list.decoded.size(), 9u) << "the decoded list is kept for other sizes";
    // Works from the decoded list again, so entries dropped before can return: at 12 x 8 both (10,
    // 3) and (4, 6) fit, and only (-1, 2) stays out.
    PrepareDefects(list, 12, 8);
    EXPECT_EQ(list.entries.size(), 8u) << "prepared again for another frame size";
}

// One defect on a 10 x 8 frame; expected sample for each distance.
TEST(CorrectDefects, RulesByPositionAndDistance) {
    struct Case {
        const char* name;
        int16_t x, y;
        int32_t d;
        uint32_t expected;
    };
    // Samples are 10 y + x: the mean of (x +- d, y) and (x, y +- d) is the
    // pixel's own ramp value, so interior pixels are recognised by a marker.
    const Case cases[] = {
        {"interior, Bayer", 4, 4, 2, 44},
        {"interior, mono", 4, 4, 1, 44},
        {"left edge takes the right neighbour", 1, 4, 2, 43},
        {"right edge takes the left neighbour", 9, 4, 2, 47},
        {"right edge, mono", 9, 4, 1, 48},
        {"top takes the next row", 4, 0, 2, 24},
        {"bottom takes the previous row", 4, 7, 2, 54},
        {"corner: columns first", 0, 7, 2, 72},
        {"one in from the edge, mono: the mean", 1, 1, 1, 11},
    };
    for (const Case& c : cases) {
        DefectList list = ListOf({{c.x, c.y}});
        PrepareDefects(list, 10, 8);
        for (bool wide : {false, true}) {
            std::vector<uint16_t> f16 = Ramp<uint16_t>(10, 8);
            std::vector<uint8_t> f8 = Ramp<uint8_t>(10, 8);
            const size_t at = static_cast<size_t>(c.y) * 10 + c.x;
            // The ramp ends at 79, so 999 and 222 can be neither an original sample nor an
            // expected result.
            f16[at] = 999;
            f8[at] = 222;
            DefectFrame f;
            f.width = 10;
            f.height = 8;
            if (wide) {
                f.data = reinterpret_cast<uint8_t*>(f16.data());
                // The 16-bit and the byte version share the prepared entries and the frame
                // description, and must give the same result for each case.
                CorrectDefectsUshort(1, list.entries.data(), f, c.d);
                EXPECT_EQ(f16[at], c.expected) << c.name;
            } else {
                f.data = f8.data();
                CorrectDefectsByte(1, list.entries.data(), f, c.d);
                EXPECT_EQ(f8[at], c.expected) << c.name << " (bytes)";
            }
        }
    }
}

// The three entries cover the interior, the right edge and the bottom row, and none is within
// another's reach, so no marker enters a repair.
TEST(CorrectDefects, OnlyTheListedPixelsChange) {
    DefectList list = ListOf({{2, 2}, {9, 0}, {5, 7}});
    PrepareDefects(list, 10, 8);
    std::vector<uint16_t> frame = Ramp<uint16_t>(10, 8);
    for (const DefectRecord& e : list.entries) frame[e.y * 10 + e.x] = 4000;
    DefectFrame f;
    f.data = reinterpret_cast<uint8_t*>(frame.data());
    f.width = 10;
    f.height = 8;
    CorrectDefectsUshort(static_cast<uint32_t>(list.entries.size()), list.entries.data(), f, 2);
    const std::vector<uint16_t> ramp = Ramp<uint16_t>(10, 8);
    for (size_t i = 0; i < frame.size(); ++i) {
        // Index is 10 y + x: (2, 2) is 22, (9, 0) is 9 and (5, 7) is 75.
        const bool listed = i == 22 || i == 9 || i == 75;
        if (listed) {
            // Only the change is checked here, since the exact values are covered by the rules
            // test.
            EXPECT_NE(frame[i], 4000) << i;
        } else {
            EXPECT_EQ(frame[i], ramp[i]) << i;
        }
    }
}

// A region of (2, 1) to (8, 6) in a frame whose samples cover the sensor from
// (1, 0): entries outside the region, and on its right column, stay as they
// are; inside, the rules apply within the region's bounds.
TEST(CorrectDefects, RegionFramesUseTheRegionsBounds) {
    const int w = 9, h = 7;  // covered: (1, 0) to (10, 7); buffer samples 10 by + bx
    // The right and bottom bounds are exclusive, so the region spans columns 2 to 7 and rows 1 to
    // 5.
    const PlRect region{2, 1, 8, 6};
    struct Case {
        const char* name;
        int16_t x, y;
        int expected;  // -1: untouched
    };
    // Expected values are buffer samples, hence the column minus 1. For (2, 3) the left neighbour
    // at column 0 is outside the region, so (4, 3) is copied: 30 + 3 = 33. For (7, 3) column 9 is
    // in the buffer but beyond the region, so (5, 3) = 34 is taken instead.
    const Case cases[] = {
        {"left of the region", 1, 3, -1},
        {"on the region's right edge column (exclusive)", 8, 3, -1},
        {"on the row below the region", 5, 6, -1},
        {"region's left edge: its right neighbour", 2, 3, 10 * 3 + (4 - 1)},
        {"region's right edge: its left neighbour", 7, 3, 10 * 3 + (5 - 1)},
        {"region's top row: the row below", 5, 1, 10 * 3 + (5 - 1)},
        {"inside the region: the mean", 5, 3, 10 * 3 + (5 - 1)},
    };
    for (const Case& c : cases) {
        DefectList list = ListOf({{c.x, c.y}});
        // Prepared for the 12 x 8 sensor, not the 9 x 7 buffer, as the entries are in sensor
        // coordinates. Seen from the sensor (2, 3) is an interior pixel with flag 1, so a region
        // frame cannot rely on the flag alone.
        PrepareDefects(list, 12, 8);
        std::vector<uint16_t> frame = Ramp<uint16_t>(w, h);
        const size_t at = static_cast<size_t>(c.y) * w + (c.x - 1);
        frame[at] = 3000;
        DefectFrame f;
        f.data = reinterpret_cast<uint8_t*>(frame.data());
        f.width = w;
        f.height = h;
        // The sensor position of the buffer's first sample, subtracted from an entry before the
        // buffer is indexed.
        f.left = 1;
        f.top = 0;
        f.region = &region;
        CorrectDefectsUshort(1, list.entries.data(), f, 2);
        EXPECT_EQ(frame[at], c.expected < 0 ? 3000 : c.expected) << c.name;
    }
}

// Takes no distance argument, as the neighbours used are the adjacent ones. An edge pixel copies
// one of them, unlike RepairDefectListRgb, which averages those present.
TEST(CorrectDefects, RgbPixelsPerChannel) {
    const int w = 5, h = 4;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                frame[(y * w + x) * 3 + c] = static_cast<uint8_t>(40 * c + 10 * y + x);
    // The 40 * c step gives each channel its own range, so a repair reading the wrong channel
    // would not match this copy.
    const std::vector<uint8_t> clean = frame;
    DefectList list = ListOf({{2, 2}, {4, 1}});
    PrepareDefects(list, w, h);
    for (const DefectRecord& e : list.entries)
        for (int c = 0; c < 3; ++c) frame[(e.y * w + e.x) * 3 + c] = 255;
    DefectFrame f;
    f.data = frame.data();
    f.width = w;
    f.height = h;
    CorrectDefectsRgb(2, list.entries.data(), f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(frame[(2 * w + 2) * 3 + c], clean[(2 * w + 2) * 3 + c])
            << "interior mean, channel " << c;
        EXPECT_EQ(frame[(1 * w + 4) * 3 + c], clean[(1 * w + 3) * 3 + c])
            << "right edge copies its left, channel " << c;
    }
}

// Past resolution 0, which has one list for both modes, the index is 2 * resolution - 1 + mode:
// resolution 2 gives 3 and 4. Without bin/skip the mode is ignored and the index is the
// resolution.
TEST(DefectListIndex, BinAndSkipModelsHaveTwoListsPerResolution) {
    EXPECT_EQ(DefectListCount(false, 4), 4u);
    EXPECT_EQ(DefectListCount(true, 4), 7u);
    EXPECT_EQ(DefectListIndexOf(false, 0, 3), 3u);
    EXPECT_EQ(DefectListIndexOf(true, 0, 0), 0u);
    EXPECT_EQ(DefectListIndexOf(true, 1, 0), 0u);
    EXPECT_EQ(DefectListIndexOf(true, 0, 2), 3u) << "skip mode";
    EXPECT_EQ(DefectListIndexOf(true, 1, 2), 4u) << "bin mode";
}

TEST(DefectOffsets, TheRecordsCountChoosesThePair) {
    struct Case {
        const char* name;
        std::vector<uint16_t> record;
        uint32_t listIndex, resolution;
        bool shifts;
        int32_t dx, dy;
    };
    // Three lists (bin/skip model of two resolutions).
    const Case cases[] = {
        {"one pair for all", {4, 2}, 2, 1, true, 4, 2},
        {"one pair per list", {0, 0, 1, 1, 0xFFFE, 3}, 2, 1, true, -2, 3},
        {"one pair per resolution", {0, 0, 6, 0}, 2, 1, true, 6, 0},
        {"a (0, 0) pair", {0, 0, 6, 0}, 0, 0, false, 0, 0},
        {"no record", {}, 1, 1, false, 0, 0},
        {"a count of no meaning", {1, 2, 3}, 1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t dx = 0, dy = 0;
        EXPECT_EQ(DefectOffsetPair(c.record, c.listIndex, c.resolution, 3, 2, dx, dy), c.shifts)
            << c.name;
        // The outputs are compared only when a shift is reported; otherwise the result alone
        // counts.
        if (c.shifts) {
            EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(c.dx, c.dy)) << c.name;
        }
    }
    DefectList from = ListOf({{3, 3}, {9, 5}});
    DefectList shifted;
    // Starts from the decoded positions, so `from` needs no preparation. (3, 3) moves to (4, 2),
    // and entries leaving the 10 x 8 frame are dropped, not clamped.
    ShiftDefects(from, 1, -1, 10, 8, shifted);
    ASSERT_EQ(shifted.entries.size(), 1u) << "(10, 4) falls off the frame";
    EXPECT_EQ(shifted.entries[0].x, 4);
    EXPECT_EQ(shifted.entries[0].y, 2);
    EXPECT_TRUE(shifted.present);
}

}  // namespace
}  // namespace vandrel
