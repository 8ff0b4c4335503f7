// The copy into a writer's slot: every byte arrives whatever the alignment
// of either side, and nothing beside the target changes.
#include "video/frame_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FrameCopyTest, EveryByteArrivesAndNothingBeside) {
    struct Case {
        size_t toOffset, fromOffset, bytes;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 0, 1},
        {3, 0, 15},
        {0, 5, 16},
        {1, 1, 63},
        {0, 0, 64},
        {15, 7, 65},
        {8, 3, 200},
        {0, 0, 1920 * 3 * 1080},
        {13, 2, 1921 * 3 * 1079 + 2},
    };
    // Guard bytes lie on both sides of the target. For offset 3 and 15 bytes the buffer has 80 + 3
    // + 15 + 80 = 178 bytes, and the copy may touch only indexes 83 to 97.
    constexpr size_t kGuard = 80;
    constexpr uint8_t kUntouched = 0xA5;
    for (const Case& c : cases) {
        std::vector<uint8_t> from(c.fromOffset + c.bytes);
        // The term i / 251 breaks the 256-byte period of i * 7: byte 0 is 0 but byte 256 is 1, so
        // data taken 256 bytes off does not pass as correct.
        for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 7 + i / 251);
        std::vector<uint8_t> to(kGuard + c.toOffset + c.bytes + kGuard, kUntouched);
        uint8_t* target = to.data() + kGuard + c.toOffset;
        vandrelnam::CopyToSlot(target, from.data() + c.fromOffset, c.bytes);

        size_t wrong = 0, outside = 0;
        for (size_t i = 0; i < c.bytes; ++i) wrong += target[i] != from[c.fromOffset + i];
        // The scan covers the whole buffer, including the alignment gap between the front guard
        // and the target.
        for (size_t i = 0; i < to.size(); ++i) {
            const bool inside = i >= kGuard + c.toOffset && i < kGuard + c.toOffset + c.bytes;
            outside += !inside && to[i] != kUntouched;
        }
        EXPECT_EQ(wrong, 0u) << c.bytes << " bytes, offsets " << c.toOffset << "/" << c.fromOffset;
        EXPECT_EQ(outside, 0u) << c.bytes << " bytes, offsets " << c.toOffset << "/"
                               << c.fromOffset;
    }
}

}  // namespace
