/*
 * Checks how per-channel pixel counts and sums become white balance gains, lookup tables and
 * stored settings, and how they become black offsets. The fixture supplies the tables and a writer
 * that records what is stored, and its two helpers run the 16-bit and the 8-bit variant with equal
 * initial gains. Several tests reuse the means 100, 200 and 50, so that their results can be
 * compared across modes.
 */
#include "isp/balance/balance_result.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vandrel {
namespace {

// Keeps the calls in order, with repeated keys, so comparing `stored` checks the sequence of
// writes as well as the values.
class RecordingWriter : public BalanceSettingsWriter {
  public:
    void putInt(const char* key, int32_t value) override { stored.emplace_back(key, value); }
    std::vector<std::pair<std::string, int64_t>> stored;
};

using Stored = std::vector<std::pair<std::string, int64_t>>;

struct Fixture {
    std::vector<uint16_t> t16[3];
    std::vector<uint8_t> t8[3];
    RecordingWriter writer;
    Fixture() {
        // One entry for each possible sample value, 65536 here and 256 for bytes. The zero fill
        // makes an entry that was never written show up as 0.
        for (auto& v : t16) v.assign(65536, 0);
        for (auto& v : t8) v.assign(256, 0);
    }
    AwbResult Raw(bool tempTint, std::array<uint32_t, 3> counts, std::array<double, 3> sums,
                  bool withWriter = true) {
        const AwbResultParams p{{256, 256, 256}, tempTint, 16, false};
        // The writer is passed as a pointer so that a test can leave it out.
        return SetAwbResultRaw(p, counts.data(), sums.data(), t16[0].data(), t16[1].data(),
                               t16[2].data(), withWriter ? &writer : nullptr);
    }
    AwbResult Bmp(bool tempTint, std::array<uint32_t, 3> counts, std::array<double, 3> sums) {
        const AwbResultParams p{{256, 256, 256}, tempTint, 8, false};
        return SetAwbResultBmp(p, counts.data(), sums.data(), t8[0].data(), t8[1].data(),
                               t8[2].data(), &writer);
    }
};

void ExpectGains(const AwbResult& r, int32_t g0, int32_t g1, int32_t g2) {
    EXPECT_EQ(r.wbGain[0], g0);
    EXPECT_EQ(r.wbGain[1], g1);
    EXPECT_EQ(r.wbGain[2], g2);
}

TEST(SetAwbResult, RgbGainModeScalesTheLargestGainTo128) {
    Fixture f;
    const AwbResult r = f.Raw(false, {1, 1, 1}, {100, 200, 50});
    // The gains relative to green are 200 / 100 = 2, 1 and 200 / 50 = 4. Scaling the largest to
    // 128 gives 64, 32 and 128.
    ExpectGains(r, 64, 32, 128);
    EXPECT_FALSE(r.tempTintSet);
    // The stored values are the gains minus 128, so the largest gain is stored as 0.
    EXPECT_EQ(f.writer.stored, (Stored{{"WBGainR", -64}, {"WBGainG", -96}, {"WBGainB", 0}}));
    EXPECT_TRUE(r.lut.lutOn);
    // Green is the smallest gain: red doubles, blue quadruples.
    EXPECT_EQ(f.t16[1][1000], 1000);
    EXPECT_EQ(f.t16[0][1000], 2000);
    EXPECT_EQ(f.t16[2][1000], 4000);
}

TEST(SetAwbResult, TempTintModeKeepsMeasuredGainsInRange) {
    Fixture f;
    const AwbResult r = f.Raw(true, {1, 1, 1}, {100, 200, 50});
    // The same ratios 2, 1 and 4 as in the test above, but here 256 stands for a gain of 1 and the
    // largest isn't scaled down.
    ExpectGains(r, 512, 256, 1024);
    EXPECT_TRUE(r.tempTintSet);
    EXPECT_EQ(r.wbTemp, 4571);
    EXPECT_EQ(r.wbTint, 383);
    EXPECT_EQ(f.writer.stored, (Stored{{"WhiteBalanceTemp", 4571}, {"WhiteBalanceTint", 383}}));
}

TEST(SetAwbResult, OutOfRangeTintIsClampedAndTheGainsRecomputed) {
    Fixture f;
    const AwbResult tt = f.Raw(true, {1, 1, 1}, {100, 10, 100});
    EXPECT_EQ(tt.wbTemp, 6504);
    EXPECT_EQ(tt.wbTint, 2500);
    // The means ask for a green gain ten times that of red and blue. With the tint held at 2500
    // the recomputed gains leave a ratio of 640 / 256 = 2.5.
    ExpectGains(tt, 256, 640, 256);

    const AwbResult rgb = f.Raw(false, {1, 1, 1}, {100, 10, 100});
    // This mode doesn't apply the tint limit, so the ratio of ten remains: 128 / 10 = 12.8,
    // expected as 13.
    ExpectGains(rgb, 13, 128, 13);
}

TEST(SetAwbResult, EqualMeansAndMissingDataGiveUnity) {
    Fixture f;
    // Counts and sums differ, but each mean is 100, which shows that the sums are divided by their
    // own counts.
    const AwbResult tt = f.Raw(true, {4, 8, 4}, {400, 800, 400});
    EXPECT_EQ(tt.wbTemp, 6503);
    EXPECT_EQ(tt.wbTint, 1000);
    ExpectGains(tt, 256, 256, 256);
    EXPECT_FALSE(tt.lut.lutOn);

    // Both calls write to the same recorder, so the temperature and tint entries have to go before
    // the second list is compared.
    f.writer.stored.clear();
    const AwbResult rgb = f.Raw(false, {4, 8, 4}, {400, 800, 400});
    ExpectGains(rgb, 128, 128, 128);
    EXPECT_EQ(f.writer.stored, (Stored{{"WBGainR", 0}, {"WBGainG", 0}, {"WBGainB", 0}}));

    // Zero red or blue sum, zero counts, zero green mean, and an overflowing quotient.
    const std::pair<std::array<uint32_t, 3>, std::array<double, 3>> unity[] = {
        {{1, 1, 1}, {0, 100, 100}}, {{1, 1, 1}, {100, 100, 0}}, {{0, 0, 0}, {100, 100, 100}},
        {{0, 1, 0}, {0, 0, 0}},     {{1, 1, 1}, {100, 0, 100}}, {{1, 1, 1}, {1e-6, 1e30, 100}},
    };
    // Each input must fall back to unity in both modes, 128 in one and 256 in the other. In the
    // last one 1e30 / 1e-6 = 1e36, far beyond a 32-bit gain.
    for (const auto& [counts, sums] : unity) {
        ExpectGains(f.Raw(false, counts, sums), 128, 128, 128);
        ExpectGains(f.Raw(true, counts, sums), 256, 256, 256);
    }
}

TEST(SetAwbResult, NothingIsStoredWithoutASettingsTree) {
    Fixture f;
    const AwbResult r = f.Raw(false, {1, 1, 1}, {100, 200, 50}, false);
    // The gains equal those of the first test, so leaving out the writer affects only the storing.
    ExpectGains(r, 64, 32, 128);
    EXPECT_TRUE(f.writer.stored.empty());
}

TEST(SetAwbResult, ByteMemberBuildsByteTables) {
    Fixture f;
    const AwbResult r = f.Bmp(true, {1, 1, 1}, {100, 200, 50});
    ExpectGains(r, 512, 256, 1024);
    EXPECT_EQ(f.t8[1][50], 50);
    EXPECT_EQ(f.t8[0][50], 100);
    EXPECT_EQ(f.t8[2][50], 200);
    // The blue gain of 4 would take 100 to 400, so the byte table has to stop at 255 instead of
    // wrapping.
    EXPECT_EQ(f.t8[2][100], 255);
}

TEST(SetAwbResult, InitialGainsWeightTheMeans) {
    const AwbResultParams p{{512, 256, 256}, false, 8, false};
    const uint32_t counts[3] = {1, 1, 1};
    const double sums[3] = {100, 200, 50};
    // Computes the gains alone, without tables or a writer.
    const AwbResult r = ComputeAwbGains(p, counts, sums);
    // Red weighted 200 against green 200: red gain 256, blue 1024.
    ExpectGains(r, 32, 32, 128);
}

TEST(SetAbbResult, OffsetsAreTheTruncatedMeans) {
    const uint32_t counts[3] = {4, 4, 4};
    const double sums[3] = {256, 260, 0};
    const AbbResult r = SetAbbResultRaw(false, counts, sums);
    EXPECT_EQ(r.blackOffset[0], 64);
    EXPECT_EQ(r.blackOffset[1], 65);
    EXPECT_EQ(r.blackOffset[2], 0);
    EXPECT_FALSE(r.sendHardware);

    const uint32_t none[3] = {0, 0, 3};
    const double some[3] = {100, 0, 7};
    const AbbResult b = SetAbbResultBmp(true, none, some);
    // A count of 0 gives an offset of 0 even though the sum is 100, so there is no division by
    // zero.
    EXPECT_EQ(b.blackOffset[0], 0);
    EXPECT_EQ(b.blackOffset[1], 0);
    // 7 / 3 = 2.33 is cut to 2.
    EXPECT_EQ(b.blackOffset[2], 2);
    // The first argument comes back as sendHardware, false in the call above and true here.
    EXPECT_TRUE(b.sendHardware);
}

}  // namespace
}  // namespace vandrel
