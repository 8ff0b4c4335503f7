// The pixel formats of a model's flag word and the miscellaneous page kind.
#include "dshow/shared/pixel_formats.h"

#include <gtest/gtest.h>

#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

constexpr uint64_t kRaw8 = 0x80000000ull, kRaw12 = 0x2000ull, kRgb888 = 0x40000000ull;
constexpr uint64_t kRaw11 = 0x80000000000000ull, kUyvy = 0x400000000ull;

TEST(FormatFlags, CountAndRawness) {
    EXPECT_EQ(CountFormatFlags(0), 0);
    EXPECT_TRUE(FlaggedFormatsAreRaw(0));
    EXPECT_EQ(CountFormatFlags(kRaw8 | kRaw12 | kRaw11), 3);
    EXPECT_TRUE(FlaggedFormatsAreRaw(kRaw8 | kRaw12 | kRaw11));
    EXPECT_FALSE(FlaggedFormatsAreRaw(kRaw8 | kUyvy));
    // Bits outside the table count for nothing.
    EXPECT_EQ(CountFormatFlags(0x1ull | 0x800ull), 0);
    uint64_t all = 0;
    for (const FormatFlag& row : FormatFlagTable()) all |= row.bit;
    EXPECT_EQ(CountFormatFlags(all), 14);
    int raw = 0;
    for (const FormatFlag& row : FormatFlagTable()) raw += IsRawFormatCode(row.code);
    EXPECT_EQ(raw, 7);  // RAW8 to RAW16, RAW11 and RAW12PACK
}

TEST(MiscPageKind, FollowsTheFlagsAndTheDevicesTable) {
    struct Case {
        const char* what;
        uint64_t flags;
        std::vector<int32_t> device;
        int kind;
    };
    const Case cases[] = {
        {"RAW8 and RAW12, no table", kRaw8 | kRaw12, {}, 1},
        {"RAW8 and RGB888", kRaw8 | kRgb888, {}, 3},
        {"RAW8 alone", kRaw8, {}, 0},
        {"nothing", 0, {}, 0},
        {"three raw", kRaw8 | kRaw12 | kRaw11, {}, 3},
        {"bit 33 wins", 0x200000000ull | kRaw8 | kRgb888, {1, 2}, 1},
        {"bit 32 then", 0x100000000ull | kRaw8 | kRaw12, {1, 2}, 0},
        {"table of two", kRaw8, {0, 2}, 3},
        {"one HDR entry, raw pair", kRaw8 | kRaw12, {15}, 2},
        {"one HDR entry, mixed pair", kRaw8 | kRgb888, {15}, 3},
        {"one plain entry", kRaw8 | kRaw12, {2}, 3},
        {"one HDR entry without RAW8", kRaw12 | kRaw11, {16}, 3},
    };
    for (const Case& c : cases) {
        test::FakeCamera camera;
        camera.model.flag = c.flags;
        camera.deviceFormats = c.device;
        EXPECT_EQ(MiscPageKind(camera), c.kind) << c.what;
    }
}

}  // namespace
}  // namespace vandrel::dshow
