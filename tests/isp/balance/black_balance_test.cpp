/*
 * Runs the byte and 16-bit black balance over small Bayer frames in place and compares the samples
 * with hand-worked values or with each other. A four-entry cell map turns a sample's position into
 * a colour index 0, 1 or 2, which picks the offset to subtract.
 */
#include "isp/balance/black_balance.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

TEST(ApplyBlackBalance, SubtractsTheOffsetOfEachSiteAndStopsAtZero) {
    const uint16_t offset[3] = {64, 60, 70};
    // Row 0: R G R G R; row 1: G B G B G.
    std::vector<uint16_t> raw = {50, 100, 100,  60, 64,  //
                                 61, 70,  4095, 71, 0};
    ApplyBlackBalanceUshort(kRggb, offset, 5, 2, raw.data());
    // Green at 100 loses 60 and gives 40, while red at 50 is below its offset of 64 and must stop
    // at 0 instead of wrapping.
    const std::vector<uint16_t> expect = {0, 40, 36,   0, 0,  //
                                          1, 0,  4035, 1, 0};
    EXPECT_EQ(raw, expect);
}

TEST(ApplyBlackBalance, ByteMemberMatchesTheWideOne) {
    const uint8_t offset8[3] = {10, 20, 30};
    const uint16_t offset16[3] = {10, 20, 30};
    const int w = 37, h = 5;
    std::vector<uint8_t> raw8(w * h);
    std::vector<uint16_t> raw16(w * h);
    for (int i = 0; i < w * h; ++i) raw16[i] = raw8[i] = static_cast<uint8_t>(i * 7);
    const uint8_t bggr[4] = {2, 1, 1, 0};
    ApplyBlackBalanceByte(bggr, offset8, w, h, raw8.data());
    ApplyBlackBalanceUshort(bggr, offset16, w, h, raw16.data());
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(raw8[i], raw16[i]) << i;
    EXPECT_EQ(raw8[0], 0);                           // blue site, 0 - 30
    EXPECT_EQ(raw8[w + 1], (w + 1) * 7 % 256 - 10);  // red site
}

}  // namespace
}  // namespace vandrel
