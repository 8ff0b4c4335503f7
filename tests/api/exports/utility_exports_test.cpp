// The stateless utility exports, called as a host calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vandrelcam.h"

namespace {

TEST(UtilityExports, PixelFormatNames) {
    const char* names[] = {"RAW8",    "RAW10",   "RAW12",     "RAW14",  "RAW16",
                           "YUV411",  "VUYY",    "YUV444",    "RGB888", "GMCY8",
                           "GMCY12",  "UYVY",    "RAW12PACK", "RAW11",  "HDR8HL",
                           "HDR10HL", "HDR11HL", "HDR12HL",   "HDR14HL"};
    for (unsigned i = 0; i < 19; ++i) EXPECT_STREQ(Vandrelcam_get_PixelFormatName(i), names[i]);
    EXPECT_EQ(Vandrelcam_get_PixelFormatName(19), nullptr);
    EXPECT_EQ(Vandrelcam_get_PixelFormatName(255), nullptr);
    EXPECT_STREQ(Vandrelcam_get_PixelFormatName(256), "RAW8") << "only the low byte counts";
    EXPECT_STREQ(Vandrelcam_get_PixelFormatName(0x112), "HDR14HL");
}

// A 100 x 50 grey image that is uniform except for a checker pattern in
// exactly the region (40, 20, 20 x 10): the centred fifth sees only the
// pattern, so its variance is that of the pattern (values 10 and 30: 100).
TEST(UtilityExports, ClarityFactorMeasuresTheCentredFifth) {
    std::vector<uint8_t> image(100 * 50, 200);
    for (int y = 20; y < 30; ++y)
        for (int x = 40; x < 60; ++x) image[y * 100 + x] = ((x + y) & 1) ? 30 : 10;
    EXPECT_DOUBLE_EQ(Vandrelcam_calc_ClarityFactor(image.data(), 8, 100, 50), 100.0);
    EXPECT_DOUBLE_EQ(Vandrelcam_calc_ClarityFactorV2(image.data(), 8, 100, 50, 40, 20, 20, 10),
                     100.0);
    EXPECT_GT(Vandrelcam_calc_ClarityFactorV2(image.data(), 8, 100, 50, 39, 20, 20, 10), 100.0)
        << "one column further left takes in the bright surround";
    EXPECT_GT(Vandrelcam_calc_ClarityFactorV2(image.data(), 8, 100, 50, 0, 0, 100, 50), 0.0);
    EXPECT_EQ(Vandrelcam_calc_ClarityFactorV2(image.data(), 40, 100, 50, 40, 20, 20, 10), -1.0);
    EXPECT_EQ(Vandrelcam_calc_ClarityFactorV2(image.data(), 8, 100, 50, 0, 0, 1, 10), -1.0);
    EXPECT_EQ(Vandrelcam_calc_ClarityFactor(image.data(), 8, 9, 9), -1.0) << "a window of 1 x 1";
    EXPECT_EQ(Vandrelcam_calc_ClarityFactor(nullptr, 8, 100, 50), -1.0);
}

TEST(UtilityExports, DefaultAutoExposureLimits) {
    unsigned time = 1;
    unsigned short gain = 1;
    EXPECT_EQ(DllGetDefAE(&time, &gain), S_OK);
    EXPECT_EQ(time, 350000u);
    EXPECT_EQ(gain, 500);
    time = 7;
    EXPECT_EQ(DllGetDefAE(nullptr, &gain), S_OK);
    EXPECT_EQ(DllGetDefAE(&time, nullptr), S_OK);
    EXPECT_EQ(time, 350000u);
    EXPECT_EQ(DllGetDefAE(nullptr, nullptr), S_OK);
}

TEST(UtilityExports, TemperatureTintAndGains) {
    int gain[3] = {0, 0, 0};
    Vandrelcam_TempTint2Gain(6503, 1000, gain);
    EXPECT_EQ(gain[0], 256);
    EXPECT_EQ(gain[1], 256);
    EXPECT_EQ(gain[2], 256);
    Vandrelcam_TempTint2Gain(3000, 1000, gain);
    EXPECT_LT(gain[0], gain[2]) << "warm light: blue needs more gain than red";
    Vandrelcam_TempTint2Gain(3000, 1000, nullptr);

    int temp = 0, tint = 0;
    EXPECT_EQ(Vandrelcam_Gain2TempTint(gain, &temp, &tint), S_OK);
    EXPECT_NEAR(temp, 3000, 30);
    EXPECT_NEAR(tint, 1000, 10);

    const int neutral[3] = {300, 300, 300};
    EXPECT_EQ(Vandrelcam_Gain2TempTint(neutral, &temp, &tint), S_OK);
    EXPECT_EQ(temp, 6503);
    EXPECT_EQ(tint, 1000);

    const int refused[3] = {0, 256, 256};
    temp = tint = 0;
    EXPECT_EQ(Vandrelcam_Gain2TempTint(refused, &temp, &tint), E_INVALIDARG);
    EXPECT_EQ(temp, 6503) << "both outputs are written when the conversion refuses";
    EXPECT_EQ(tint, 1000);

    EXPECT_EQ(Vandrelcam_Gain2TempTint(nullptr, &temp, &tint), E_POINTER);
    EXPECT_EQ(Vandrelcam_Gain2TempTint(gain, nullptr, &tint), E_POINTER);
}

}  // namespace

namespace {

// A flat raw frame stays flat whatever the Bayer order; rows are padded to 4
// bytes and the padding is left alone.
TEST(UtilityExports, DeBayerConvertsThroughTheLibrary) {
    const int w = 6, h = 4;
    const std::vector<uint8_t> raw(w * h, 100);
    std::vector<uint8_t> out(20 * h, 0xEE);
    Vandrelcam_deBayer(0x42474752 /* "RGGB" */, w, h, raw.data(), out.data(), 8);
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * 3; ++i) ASSERT_EQ(out[y * 20 + i], 100) << y << "," << i;
        EXPECT_EQ(out[y * 20 + 18], 0xEE);
    }

    // 12-bit grey to 48 bits: the samples are kept at their depth.
    const std::vector<uint16_t> mono(w * h, 4000);
    std::vector<uint16_t> out48(w * 3 * h, 0);  // 36 bytes a row: already a multiple of 4
    Vandrelcam_deBayerV2(0x59595959 /* "YYYY" */, w, h, mono.data(), out48.data(), 12, 0x130 /* 48 */);
    for (uint16_t v : out48) ASSERT_EQ(v, 4000);

    Vandrelcam_deBayer(0x42474752, w, h, nullptr, out.data(), 8);  // refused, no crash
    Vandrelcam_deBayerV2(0x42474752, w, h, raw.data(), nullptr, 8, 24);
}

}  // namespace
