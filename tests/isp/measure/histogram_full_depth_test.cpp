#include "isp/measure/histogram_full_depth.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

struct Received {
    std::vector<uint32_t> counts;
    uint32_t word = 0;
    int calls = 0;
};

// The counts live only during the call: copy them out, as a host must.
void Receive(const uint32_t* counts, uint32_t word, void* context) {
    auto* r = static_cast<Received*>(context);
    const uint32_t bins = 1u << (word & 0xFF);
    r->counts.assign(counts, counts + ((word & 0x8000) ? bins : 3 * bins));
    r->word = word;
    ++r->calls;
}

TEST(HistogramFullDepth, OneChannelTenBitData) {
    // Width 3 rows are padded to 4 samples; the padding holds 7 and is not counted.
    std::vector<uint16_t> frame = {0, 1023, 1023, 7, 5, 2000, 5, 7};
    Received r;
    HistogramCallbackUshort({10, 1}, frame.data(), 3, 2, true, Receive, &r);
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.word, 0x800Au);
    ASSERT_EQ(r.counts.size(), 1024u);
    EXPECT_EQ(r.counts[0], 1u);
    EXPECT_EQ(r.counts[5], 2u);
    EXPECT_EQ(r.counts[7], 0u);
    EXPECT_EQ(r.counts[1023], 3u) << "2000 lies beyond the depth and counts in the top bin";
}

TEST(HistogramFullDepth, ThreeChannelBinsRedFirstInBothOrders) {
    // One 12-bit pixel of 4 samples: positions 0, 1, 2 and an unread fourth.
    std::vector<uint16_t> frame = {100, 200, 300, 4000};
    for (bool bgr : {false, true}) {
        Received r;
        (bgr ? HistogramCallbackUshortBgr : HistogramCallbackUshort)({12, 4}, frame.data(), 1, 1,
                                                                     false, Receive, &r);
        EXPECT_EQ(r.word, 12u);
        ASSERT_EQ(r.counts.size(), 3u * 4096);
        EXPECT_EQ(r.counts[bgr ? 300 : 100], 1u) << "red";
        EXPECT_EQ(r.counts[4096 + 200], 1u) << "green";
        EXPECT_EQ(r.counts[2 * 4096 + (bgr ? 100 : 300)], 1u) << "blue";
        EXPECT_EQ(r.counts[2 * 4096 + 4000], 0u);
    }
}

TEST(HistogramFullDepth, ByteMembersAndNoCallback) {
    std::vector<uint8_t> frame = {9, 9, 255, 0, 1, 2, 3, 0};  // 3 x 2 grey, rows of 4 bytes
    Received r;
    HistogramCallbackByte({8, 1}, frame.data(), 3, 2, true, Receive, &r);
    EXPECT_EQ(r.word, 0x8008u);
    EXPECT_EQ(r.counts[9], 2u);
    EXPECT_EQ(r.counts[255], 1u);
    EXPECT_EQ(r.counts[0], 0u);

    std::vector<uint8_t> rgb = {10, 20, 30, 0};  // one pixel, row padded to 4 bytes
    HistogramCallbackByteBgr({8, 3}, rgb.data(), 1, 1, false, Receive, &r);
    EXPECT_EQ(r.word, 8u);
    EXPECT_EQ(r.counts[30], 1u);
    EXPECT_EQ(r.counts[256 + 20], 1u);
    EXPECT_EQ(r.counts[512 + 10], 1u);

    HistogramCallbackByte({8, 1}, frame.data(), 3, 2, true, nullptr, &r);
    EXPECT_EQ(r.calls, 2);
}

}  // namespace
}  // namespace vandrel
