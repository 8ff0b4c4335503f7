/*
 * Checks the level stretch from measuring a range to changing pixels. CalcLevelRangeAuto derives a
 * low/high pair from four histograms, and LevelRangeFromPair spreads it over an eight-byte range:
 * four lows, then four highs. The CalcLevelRangeLut functions turn such a range into one table per
 * sample plus a grey table, which the ApplyLevelRange functions then look up in place. Range bytes
 * are on the 8-bit scale whatever the depth of the table.
 */
#include "isp/tone/level_range.h"

#include <gtest/gtest.h>

#include <vector>

#include "isp/tone/level_range_auto.h"

namespace vandrel {
namespace {

// Owns one grey and three sample tables of 2^depth entries. The member order matters: grey is
// initialised first because the other three take their size from it.
template <typename Sample>
struct Luts {
    std::vector<Sample> grey, p0, p1, p2;
    explicit Luts(uint8_t depth)
        : grey(size_t{1} << depth), p0(grey.size()), p1(grey.size()), p2(grey.size()) {}
    // The result holds bare pointers into these vectors, so the Luts object must stay alive while
    // the targets are in use.
    LevelLuts<Sample> Targets() { return {grey.data(), {p0.data(), p1.data(), p2.data()}}; }
};

TEST(LevelRange, EightBitBandExample) {
    const uint8_t range[8] = {16, 16, 16, 16, 235, 235, 235, 235};
    Luts<uint8_t> luts(8);
    CalcLevelRangeLutByte(range, luts.Targets());
    EXPECT_EQ(luts.p0[16], 0);
    EXPECT_EQ(luts.p0[10], 0);
    EXPECT_EQ(luts.p0[235], 255);
    // The band 16..235 is 219 wide, so 125 becomes (125 - 16) * 255 / 219 = 126.9, truncated to
    // 126.
    EXPECT_EQ(luts.p1[125], 126);
    for (int i = 236; i < 256; ++i) EXPECT_EQ(luts.p2[i], 255);
    EXPECT_EQ(luts.grey[125], 126);
}

TEST(LevelRange, TwelveBitTables) {
    Luts<uint16_t> identity(12);
    const uint8_t full[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    ASSERT_TRUE(CalcLevelRangeLutUshort(full, 12, identity.Targets()));
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(identity.p0[i], i);

    Luts<uint16_t> half(12);
    const uint8_t range[8] = {0, 0, 0, 0, 128, 128, 128, 128};
    ASSERT_TRUE(CalcLevelRangeLutUshort(range, 12, half.Targets()));
    // The bound 128 scales to 2048 at 12 bits, but the gain stays 255 / 128. Index 2048 therefore
    // gives 4080, just short of full scale, and 4095 is first reached at 2056.
    EXPECT_EQ(half.p1[2048], 4080);
    for (uint32_t i = 2056; i < 4096; ++i) ASSERT_EQ(half.p1[i], 4095) << i;
    EXPECT_FALSE(CalcLevelRangeLutUshort(range, 7, half.Targets()));
    EXPECT_FALSE(CalcLevelRangeLutUshort(range, 17, half.Targets()));
}

TEST(LevelRange, PairWithLowNotBelowHighIsTheIdentity) {
    // Low and high are both 50 for the first sample, a width of zero that cannot serve as a
    // divisor; that table falls back to the identity.
    const uint8_t range[8] = {50, 0, 0, 0, 50, 255, 255, 255};
    Luts<uint8_t> luts(8);
    CalcLevelRangeLutByte(range, luts.Targets());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(luts.p0[i], i);
}

TEST(LevelRange, EitherByteOrderStretchesTheSampleOfItsOwnIndex) {
    // low[0] = 10: in BGR memory order the first sample (blue) is stretched.
    const uint8_t range[8] = {10, 0, 0, 0, 255, 255, 255, 255};
    Luts<uint8_t> luts(8);
    CalcLevelRangeLutByteBgr(range, luts.Targets());
    // One three-byte pixel plus a padding byte, since rows are padded to a multiple of four bytes.
    std::vector<uint8_t> frame = {100, 100, 100, 0};
    ApplyLevelRangeByteBgr(luts.p0.data(), luts.p1.data(), luts.p2.data(), 1, 1, frame.data(), 3);
    EXPECT_EQ(frame[0], 90 * 255 / 245);
    EXPECT_EQ(frame[1], 100);
    EXPECT_EQ(frame[2], 100);

    Luts<uint16_t> rgb(10);
    ASSERT_TRUE(CalcLevelRangeLutUshort(range, 10, rgb.Targets()));
    std::vector<uint16_t> frame16 = {400, 400, 400, 7};
    ApplyLevelRangeUshort(rgb.p0.data(), rgb.p1.data(), rgb.p2.data(), 10, 1, 1, frame16.data(), 4);
    // The low bound 10 becomes 40 at 10 bits, so 400 maps to 360 * 255 / 245 = 374.7, truncated to
    // 374.
    EXPECT_EQ(frame16[0], static_cast<uint16_t>((400 - 40) * 255.0 / 245));
    EXPECT_EQ(frame16[1], 400);
    EXPECT_EQ(frame16[3], 7) << "the fourth sample is untouched";
}

TEST(LevelRange, GreyStageAndSamplesAboveTheDepth) {
    std::vector<uint16_t> grey(1024);
    for (int i = 0; i < 1024; ++i) grey[i] = static_cast<uint16_t>(1023 - i);
    std::vector<uint16_t> frame = {3, 1, 2, 50000, 1, 2};
    ApplyLevelRangeMonoUshort(grey.data(), 10, 2, 1, frame.data(), 3);
    // The first sample of a pixel picks the entry and the result goes to all three: 3 gives 1020.
    // The value 50000 is limited to index 1023, whose entry is 0.
    EXPECT_EQ(frame, (std::vector<uint16_t>{1020, 1020, 1020, 0, 0, 0}));
    std::vector<uint16_t> single = {5, 60000};
    ApplyLevelRangeMonoUshort(grey.data(), 10, 2, 1, single.data(), 1);
    EXPECT_EQ(single, (std::vector<uint16_t>{1018, 0}));
    std::vector<uint8_t> grey8(256, 3);
    std::vector<uint8_t> frame8 = {9, 8, 7, 6};
    ApplyLevelRangeMonoByte(grey8.data(), 1, 1, frame8.data(), 4);
    EXPECT_EQ(frame8, (std::vector<uint8_t>{3, 3, 3, 6}));
}

TEST(LevelRange, IdentityCheck) {
    const uint8_t full[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    const uint8_t greyOnly[8] = {5, 0, 0, 0, 255, 255, 255, 255};
    const uint8_t colourOnly[8] = {0, 0, 0, 5, 255, 255, 255, 255};
    EXPECT_TRUE(LevelRangeIsIdentity(full, false));
    EXPECT_FALSE(LevelRangeIsIdentity(greyOnly, false));
    // With the flag set, a changed first low bound is ignored; the fourth one, changed in the next
    // check, still counts.
    EXPECT_TRUE(LevelRangeIsIdentity(greyOnly, true));
    EXPECT_FALSE(LevelRangeIsIdentity(colourOnly, true));
}

// The pointer array refers to this object's own rows, so a copy would still point into the
// original.
struct Histograms {
    float a[4][256] = {};
    const float* arrays[4] = {a[0], a[1], a[2], a[3]};
    void AddAll(int level, float count) {
        for (auto& h : a) h[level] += count;
    }
};

TEST(LevelRangeAuto, EmptyHistogramsGiveTheIdentity) {
    Histograms h;
    LevelRangePair pair = CalcLevelRangeAuto(h.arrays);
    EXPECT_EQ(pair.low, 0);
    EXPECT_EQ(pair.high, 255);
    pair = CalcLevelRangeAuto(nullptr);
    EXPECT_EQ(pair.low, 0);
    EXPECT_EQ(pair.high, 255);
}

TEST(LevelRangeAuto, FrameWithinABandGivesThatBand) {
    Histograms h;
    for (int v = 40; v <= 200; ++v) h.AddAll(v, 100);
    h.AddAll(40, 2000);
    h.AddAll(200, 2000);
    LevelRangePair pair = CalcLevelRangeAuto(h.arrays);
    EXPECT_EQ(pair.low, 40);
    EXPECT_EQ(pair.high, 200);
    // One hot and one dead pixel do not move it.
    h.AddAll(255, 1);
    h.AddAll(0, 1);
    h.AddAll(3, 1);
    pair = CalcLevelRangeAuto(h.arrays);
    EXPECT_EQ(pair.low, 40);
    EXPECT_EQ(pair.high, 200);
}

TEST(LevelRangeAuto, TakesTheWidestPairOfTheFourArrays) {
    Histograms h;
    for (int a = 0; a < 4; ++a) {
        // The bands are 60..150, 50..160, 40..170 and 30..180, each enclosing the one before, so
        // the last decides both ends.
        for (int v = 60 - 10 * a; v <= 150 + 10 * a; ++v) h.a[a][v] = 1000;
    }
    const LevelRangePair pair = CalcLevelRangeAuto(h.arrays);
    EXPECT_NEAR(pair.low, 30, 1);
    EXPECT_NEAR(pair.high, 180, 1);
    uint8_t range[8];
    LevelRangeFromPair(pair, range);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(range[k], pair.low);
        EXPECT_EQ(range[4 + k], pair.high);
    }
    // A single level gives low = high, which is stored as the identity.
    Histograms flat;
    flat.AddAll(128, 5000);
    const LevelRangePair single = CalcLevelRangeAuto(flat.arrays);
    EXPECT_EQ(single.low, 0);
    EXPECT_EQ(single.high, 255);
}

TEST(FillFloatLut, CopiesEachCountIntoAllFourArrays) {
    uint64_t counts[256];
    // Powers of two up to 2^39 fit a float exactly, so the comparisons below need no tolerance.
    for (int k = 0; k < 256; ++k) counts[k] = uint64_t{1} << (k % 40);
    float luma[256], red[256], green[256], blue[256];
    FillFloatLut(counts, luma, red, green, blue);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(luma[k], static_cast<float>(counts[k]));
        EXPECT_EQ(red[k], luma[k]);
        EXPECT_EQ(green[k], luma[k]);
        EXPECT_EQ(blue[k], luma[k]);
    }
}

}  // namespace
}  // namespace vandrel
