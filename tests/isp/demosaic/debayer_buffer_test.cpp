#include "isp/demosaic/debayer_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_mono.h"
#include "isp/frame_pitch.h"
#include "isp/isp_test_support.h"
#include "isp/output/shift_to_byte.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel {
namespace {

using isp_test::RandomSamples;

struct CallbackLog {
    int calls = 0;
    uint32_t fourCc = 0;
    uint8_t depth = 0;
};

int RecordingCallback(uint32_t fourCc, int32_t, int32_t, const void*, void*, uint8_t depth,
                      void* ctx) {
    auto* log = static_cast<CallbackLog*>(ctx);
    ++log->calls;
    log->fourCc = fourCc;
    log->depth = depth;
    return 0;
}

TEST(DemosaicMono, SpreadsEachSampleOverTheChannels) {
    const uint16_t raw[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    DemosaicMonoParams p;
    p.channels = 4;
    p.upsideDown = true;
    std::vector<uint16_t> out(UshortPitch(3, 4) * 2, 0xFFFF);
    DemosaicMonoUshort(p, 3, 2, raw, out.data());
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 4),
              (std::vector<uint16_t>{1, 1, 1, 0}));
    EXPECT_EQ(out[UshortPitch(3, 4) + 8], 6);

    // One channel, bottom-up: rows are the input rows reversed, padded to even length.
    p.channels = 1;
    p.upsideDown = false;
    std::vector<uint16_t> grey(UshortPitch(3, 1) * 2, 0xFFFF);
    DemosaicMonoUshort(p, 3, 2, raw, grey.data());
    EXPECT_EQ(grey, (std::vector<uint16_t>{4, 5, 6, 0xFFFF, 1, 2, 3, 0xFFFF}));

    // Three channels of bytes: (v, v, v), the row pad untouched.
    const uint8_t raw8[2] = {9, 200};
    p.channels = 3;
    std::vector<uint8_t> rgb(BytePitch(2, 3), 0xEE);
    DemosaicMonoByte(p, 2, 1, raw8, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{9, 9, 9, 200, 200, 200, 0xEE, 0xEE}));
}

TEST(DemosaicMono, HandsTheFrameToTheCallerHook) {
    CallbackLog log;
    DemosaicMonoParams p;
    p.callback = RecordingCallback;
    p.callbackContext = &log;
    p.channels = 3;
    p.bitDepth = 12;
    const uint16_t raw[4] = {1, 2, 3, 4};
    std::vector<uint16_t> out(UshortPitch(2, 3) * 2, 0xABCD);
    DemosaicMonoUshort(p, 2, 2, raw, out.data());
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.fourCc, 0x59595959u);
    EXPECT_EQ(log.depth, 12);
    EXPECT_EQ(out, std::vector<uint16_t>(out.size(), 0xABCD));
}

constexpr uint32_t kMono = 0x4F4E4F4D;

TEST(DeBayerBuffer, MonochromeCases) {
    // Depth 12, 24 bits: 4095 -> 255, 16 -> 1; first input row in the first output row.
    const uint16_t mono12[4] = {4095, 16, 0, 256};  // 2 x 2
    std::vector<uint8_t> out24(BytePitch(2, 3) * 2, 0xEE);
    DeBayerBuffer(kMono, 2, 2, mono12, out24.data(), 12, 24, false);
    EXPECT_EQ(out24, (std::vector<uint8_t>{255, 255, 255, 1, 1, 1, 0xEE, 0xEE, 0, 0, 0, 16, 16, 16,
                                           0xEE, 0xEE}));

    std::vector<uint16_t> out64(8, 0xEEEE);
    DeBayerBuffer(kFourCcMono, 2, 1, mono12, out64.data(), 12, 64, false);
    EXPECT_EQ(out64, (std::vector<uint16_t>{4095, 4095, 4095, 0, 16, 16, 16, 0}));

    // Depth 8 with 48 bits: untouched. Depth 8 with 32 bits: (v, v, v, 0).
    const uint8_t mono8[2] = {7, 9};
    std::vector<uint8_t> untouched(16, 0xEE);
    DeBayerBuffer(kMono, 2, 1, mono8, untouched.data(), 8, 48, false);
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));
    std::vector<uint8_t> out32(8, 0xEE);
    DeBayerBuffer(kMono, 2, 1, mono8, out32.data(), 8, 32, false);
    EXPECT_EQ(out32, (std::vector<uint8_t>{7, 7, 7, 0, 9, 9, 9, 0}));

    // Depth 16 is converted like 9..15.
    const uint16_t mono16[1] = {0xFF00};
    std::vector<uint8_t> one(4, 0xEE);
    DeBayerBuffer(kMono, 1, 1, mono16, one.data(), 16, 24, false);
    EXPECT_EQ(one, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xEE}));
}

TEST(DeBayerBuffer, BayerCases) {
    // 2 x 2 Bayer: below the basic method's minimum, nothing written.
    const uint8_t tiny[4] = {1, 2, 3, 4};
    std::vector<uint8_t> untouched(16, 0xEE);
    DeBayerBuffer(kFourCcRggb, 2, 2, tiny, untouched.data(), 8, 24, false);
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));

    const int w = 7, h = 6;
    const auto raw10 = RandomSamples<uint16_t>(w * h, 1023, 11);
    // RGGB depth 10, 48 bits: the basic method, B, G, R, rows bottom-up, depth kept.
    std::vector<uint16_t> out48(UshortPitch(w, 3) * h, 0);
    DeBayerBuffer(kFourCcRggb, w, h, raw10.data(), out48.data(), 10, 48, false);
    std::vector<uint16_t> expected48(out48.size(), 0);
    DemosaicBasicUshort(kBayerRggb, BayerChannelMapFor(true), w, h, raw10.data(), expected48.data(),
                        10, 3, false, false);
    EXPECT_EQ(out48, expected48);
    for (uint16_t v : out48) ASSERT_LE(v, 1023);
    // First row in memory = last input row: pixel (0, h - 1) of code 1 is green, its
    // own sample in channel 1.
    EXPECT_EQ(out48[1], raw10[size_t(w) * (h - 1)]);

    // 24 bits from 10-bit data = the 48-bit result shifted by 2.
    std::vector<uint8_t> out24(BytePitch(w, 3) * h, 0);
    DeBayerBuffer(kFourCcRggb, w, h, raw10.data(), out24.data(), 10, 24, true);
    std::vector<uint8_t> shifted(out24.size(), 0);
    ShiftToByte(expected48.data(), shifted.data(), w, h, 3, 10, false);
    EXPECT_EQ(out24, shifted);

    // 32 and 64 bits: the fourth sample is 0.
    std::vector<uint8_t> out32(BytePitch(w, 4) * h, 0xEE);
    DeBayerBuffer(kFourCcBggr, w, h, raw10.data(), out32.data(), 10, 32, false);
    std::vector<uint16_t> out64(UshortPitch(w, 4) * h, 0xEEEE);
    DeBayerBuffer(kFourCcBggr, w, h, raw10.data(), out64.data(), 10, 64, false);
    for (size_t i = 3; i < out32.size(); i += 4) ASSERT_EQ(out32[i], 0);
    for (size_t i = 3; i < out64.size(); i += 4) ASSERT_EQ(out64[i], 0);
    EXPECT_EQ(out64[0] >> 2, out32[0]);

    // "GBRG" and an unknown code give the same result (order code 0); bad output
    // bits and bad depths write nothing.
    std::vector<uint16_t> a(out48.size(), 0), b(out48.size(), 0), c(out48.size(), 0x1234);
    DeBayerBuffer(kFourCcGbrg, w, h, raw10.data(), a.data(), 10, 48, false);
    DeBayerBuffer(0x31323334, w, h, raw10.data(), b.data(), 10, 48, false);
    EXPECT_EQ(a, b);
    DeBayerBuffer(kFourCcGbrg, w, h, raw10.data(), c.data(), 10, 40, false);
    DeBayerBuffer(kFourCcGbrg, w, h, raw10.data(), c.data(), 7, 48, false);
    DeBayerBuffer(kFourCcGbrg, w, h, raw10.data(), c.data(), 17, 48, false);
    EXPECT_EQ(c, std::vector<uint16_t>(c.size(), 0x1234));

    // Depth 8: bytes, 24 or 32 bits only.
    const auto raw8 = RandomSamples<uint8_t>(w * h, 255, 12);
    std::vector<uint8_t> out8(BytePitch(w, 3) * h, 0), expected8(out8.size(), 0);
    DeBayerBuffer(kFourCcGrbg, w, h, raw8.data(), out8.data(), 8, 24, false);
    DemosaicBasicByte(kBayerGrbg, BayerChannelMapFor(true), w, h, raw8.data(), expected8.data(), 8,
                      3, false, false);
    EXPECT_EQ(out8, expected8);
}

TEST(DeBayerBuffer, EightBitResultsOfTallFramesEqualDemosaicThenShift) {
    // Taller than one scratch band, odd sizes, both channel counts.
    const int w = 37, h = 71;
    const auto raw = RandomSamples<uint16_t>(w * h, 65535, 13);
    for (uint8_t bits : {24, 32}) {
        const int c = bits == 24 ? 3 : 4;
        std::vector<uint16_t> wide(UshortPitch(w, c) * h, 0);
        DemosaicBasicUshort(kBayerGrbg, BayerChannelMapFor(true), w, h, raw.data(), wide.data(), 14,
                            c, false, false);
        std::vector<uint8_t> expected(BytePitch(w, c) * h, 0xEE);  // padding stays
        ShiftToByte(wide.data(), expected.data(), w, h, c, 14, false);
        if (c == 4) {
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0;
        }
        for (bool simd : {false, true}) {
            std::vector<uint8_t> out(expected.size(), 0xEE);
            DeBayerBuffer(kFourCcGrbg, w, h, raw.data(), out.data(), 14, bits, simd);
            EXPECT_EQ(out, expected) << int(bits) << " simd " << simd;
        }
    }
}

TEST(DeBayerBuffer, Yuy2KeepsItsByteOrderWhateverTheOutputBits) {
    // One group read as U, Y0, V, Y1: U = 128, Y0 = 128, V = 200, Y1 = 16.
    const uint8_t yuy2[4] = {128, 128, 200, 16};
    for (uint8_t bits : {24, 32, 64}) {
        std::vector<uint8_t> out(8, 0xEE);
        DeBayerBuffer(kFourCcYuy2, 2, 1, yuy2, out.data(), 8, bits, false);
        EXPECT_EQ(out, (std::vector<uint8_t>{130, 72, 244, 0, 0, 114, 0xEE, 0xEE})) << int(bits);
    }
}

}  // namespace
}  // namespace vandrel
