// The pixel formats of a model's flag word and the miscellaneous page kind.
#include "dshow/shared/pixel_formats.h"

#include <gtest/gtest.h>

#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

// Tests what is derived from a model's 64-bit format flags: how many known formats are flagged and
// whether they are all raw, which kind of miscellaneous page a camera gets, and which raw format
// is the deepest. The page kind also depends on the device's own format table, which the fake
// camera supplies beside the flags. The constants here are single bits for the first two tests;
// the last test writes its bits as shifts.
constexpr uint64_t kRaw8 = 0x80000000ull, kRaw12 = 0x2000ull, kRgb888 = 0x40000000ull;
constexpr uint64_t kRaw11 = 0x80000000000000ull, kUyvy = 0x400000000ull;

TEST(FormatFlags, CountAndRawness) {
    EXPECT_EQ(CountFormatFlags(0), 0);
    // An empty word counts as raw because nothing in it is not raw, so this answer says nothing
    // about whether a format exists.
    EXPECT_TRUE(FlaggedFormatsAreRaw(0));
    EXPECT_EQ(CountFormatFlags(kRaw8 | kRaw12 | kRaw11), 3);
    EXPECT_TRUE(FlaggedFormatsAreRaw(kRaw8 | kRaw12 | kRaw11));
    EXPECT_FALSE(FlaggedFormatsAreRaw(kRaw8 | kUyvy));
    // Bits outside the table count for nothing.
    EXPECT_EQ(CountFormatFlags(0x1ull | 0x800ull), 0);
    // The union of the table's bits must count as 14, so adding a format row means changing this
    // number, and the raw count below if the new code is raw.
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
    // Bits 33 and 32 decide first, giving 1 and 0 even though a table of two alone gives 3.
    // Without a device table, a raw pair gives 1, a mixed pair or three raw formats 3, and fewer
    // than two formats 0. A single HDR entry gives 2 only with a raw pair that includes RAW8.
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

namespace vandrel::dshow {
namespace {

// The deep choice takes the deepest flagged raw format, and none when none
// is flagged (never a format the model lacks).
TEST(DeepestRawFormat, TheDeepestFlaggedOrNone) {
    struct Case {
        uint64_t flags;
        // Matters in the bit 33 rows: the same flags give the 12-bit code 2 when it is true and no
        // format when it is false.
        bool second;
        int32_t code;  // -1: none
        unsigned bits;
        bool packed;
    };
    // Depth decides, not the bit's position alone: bit 53 (12 bits, packed) beats bit 12 (10
    // bits). RAW8 is too shallow to count, so the last row gives none.
    const Case cases[] = {
        {1ull << 12 | 1ull << 15, false, 4, 16, false},
        {1ull << 12 | 1ull << 14, false, 3, 14, false},
        {1ull << 12 | 1ull << 13, false, 2, 12, false},
        {1ull << 53 | 1ull << 12, false, 12, 12, true},
        {1ull << 55, false, 13, 11, false},
        {1ull << 12, false, 1, 10, false},
        {1ull << 33, true, 2, 12, false},
        {1ull << 33, false, -1, 0, false},
        {0x80000000ull | 1ull << 30, false, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        const std::optional<DeepRawFormat> deep = DeepestRawFormat(c.flags, c.second);
        if (c.code < 0) {
            EXPECT_FALSE(deep);
            continue;
        }
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(deep);
        EXPECT_EQ(deep->code, c.code);
        EXPECT_EQ(deep->bits, c.bits);
        EXPECT_EQ(deep->packed, c.packed);
    }
}

}  // namespace
}  // namespace vandrel::dshow
