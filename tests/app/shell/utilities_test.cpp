// The free helpers of the shell: save formats, time units, exposure codes,
// per-camera parameter groups in the settings store, raw 24-bit buffers and
// full-width characters.
#include <gtest/gtest.h>

#include <QSettings>
#include <climits>
#include <cstdint>
#include <vector>

#include "common/build_constants.h"
#include "common/camera_param_store.h"
#include "common/full_width.h"
#include "common/time_units.h"
#include "files/raw_buffer.h"
#include "files/save_format.h"
#include "shell/exposure_code.h"
#include "tests/app/support/app_test_support.h"

namespace {

// The suffix test is case-sensitive, and the filter is an output too: a name refused for its
// suffix puts that suffix into it, so "a.fits" turns "*.jpg" into "*.fits". It stays as it was for
// an accepted name, for a name without a dot, and for ".png", which has nothing before the dot.
TEST(SaveFormatTest, OnlyTheFiveSuffixesAreSupported) {
    const struct {
        const char* name;
        bool supported;
        const char* filter;  // after the call, starting from "*.jpg"
    } cases[] = {
        {"a.jpg", true, "*.jpg"},  {"a.jpeg", true, "*.jpg"},       {"/x/y/a.png", true, "*.jpg"},
        {"a.tiff", true, "*.jpg"}, {"a.tif", true, "*.jpg"},        {"a.b.png", true, "*.jpg"},
        {"a.JPG", false, "*.JPG"}, {"a.fits", false, "*.fits"},     {"a.", false, "*."},
        {".png", false, "*.jpg"},  {"noextension", false, "*.jpg"},
    };
    for (const auto& c : cases) {
        QString filter = QStringLiteral("*.jpg");
        EXPECT_EQ(saveSupportFormat(QString::fromLatin1(c.name), filter), c.supported) << c.name;
        EXPECT_EQ(filter, QString::fromLatin1(c.filter)) << c.name;
    }
}

// Hours do not wrap at a day. 90061001001 us is 90061 s and 1001 us: 90000 s make 25 h, the other
// 61 s make 1 min 1 s, and 1001 us make 1 ms 1 us.
TEST(TimeUnitsTest, FormatTimeSplitsMicroseconds) {
    const struct {
        unsigned long long t;
        unsigned h, m, s, ms, us;
    } cases[] = {
        {3723004005ULL, 1, 2, 3, 4, 5},       {0, 0, 0, 0, 0, 0},
        {3599999999ULL, 0, 59, 59, 999, 999}, {3600000000ULL, 1, 0, 0, 0, 0},
        {90061001001ULL, 25, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // No case expects a 9, so a field that formatTime leaves unset fails the comparison.
        unsigned h = 9, m = 9, s = 9, ms = 9, us = 9;
        formatTime(c.t, h, m, s, ms, us);
        EXPECT_EQ(std::vector<unsigned>({h, m, s, ms, us}),
                  std::vector<unsigned>({c.h, c.m, c.s, c.ms, c.us}))
            << c.t;
    }
}

// One step in the code doubles the time. Code 10 gives 125061 rather than 122 * 1024 = 124928, so
// the base time keeps a fraction that is dropped only at the end. Because of the cut the helpers
// are not exact inverses: code 1 gives 244, and 244 gives code 0. The tables need a 64-bit long.
TEST(ExposureCodeTest, CodesAndTimesTruncateTowardZero) {
    const struct {
        long code;
        long time;
    } powCases[] = {
        {0, 122},
        {1, 244},
        {-1, 61},
        {10, 125061},
        {-20, 0},
        // Only the low 32 bits count: 0x100000001 is code 1.
        {0x100000001L, 244},
        // Far beyond the range of long: saturates.
        {100, LONG_MAX},
        {INT32_MAX, LONG_MAX},
    };
    for (const auto& c : powCases) {
        long value = c.code;
        powExpTime(&value);
        EXPECT_EQ(value, c.time) << "code " << c.code;
    }
    const struct {
        long time;
        long code;
    } logCases[] = {
        {244, 0},
        {245, 1},
        {122, 0},
        {61, -1},
        {30, -2},
        {125061, 9},
        {125062, 10},
        // 0 and below count as 1.
        {1, -6},
        {0, -6},
        {-5, -6},
        {LONG_MIN, -6},
        {LONG_MAX, 56},
    };
    for (const auto& c : logCases) {
        long value = c.time;
        logExpTime(&value);
        EXPECT_EQ(value, c.code) << "time " << c.time;
    }
}

// Clearing before as well as after each test keeps keys of an earlier or aborted run from turning
// a "Missing" key into a stored one.
class ParamStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

// The default goes through the same clamp as a stored value: a missing key with default 5 and
// limits 0 to 1 reads as 1. The value 5000000000 does not fit 32 bits, so it shows that writing
// and reading keep more than that.
TEST_F(ParamStoreTest, ReadsClampToTheLimits) {
    cfgWrite("Cam A", "Seven", 7);
    cfgWrite("Cam A", "MinusThree", -3);
    cfgWrite("Cam A", "Big", 5000000000LL);
    const struct {
        const char* key;
        long long defaultValue, minimum, maximum, expected;
    } cases[] = {
        {"Seven", 0, 0, 1, 1},
        {"MinusThree", 0, 0, 1, 0},
        {"Missing", 0, 0, 1, 0},
        {"Missing", 5, 0, 1, 1},
        {"Missing", -5, 0, 1, 0},
        {"Seven", 0, 0, 10, 7},
        {"Big", 0, 0, 6000000000LL, 5000000000LL},
        // A maximum below the minimum: the maximum is looked at first.
        {"Seven", 0, 9, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cfgRead("Cam A", c.key, c.defaultValue, c.minimum, c.maximum), c.expected)
            << c.key;
    }
    // The members stand in the order default, minimum, maximum: the stored 7 comes back as 6, and
    // a missing key as 4.
    stParam limits{4, 2, 6};
    EXPECT_EQ(cfgRead("Cam A", "Seven", &limits), 6);
    EXPECT_EQ(cfgRead("Cam A", "Missing", &limits), 4);
    EXPECT_EQ(cfgRead("Cam B", "Seven", &limits), 4) << "groups are separate";
}

// The group name becomes the part of the key before the slash, and a null group writes at the top
// level. A separate QSettings object reads the values back, so the key layout itself is checked.
TEST_F(ParamStoreTest, GroupsAndKeysLandInTheApplicationStore) {
    cfgWrite("Model X (USB3.0)", "ExposureTime", 12345);
    cfgWrite("Model X (USB3.0)", "HFlip", 1);
    cfgWrite(nullptr, "TopLevel", 3);
    QSettings store(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()));
    EXPECT_EQ(store.value(QStringLiteral("Model X (USB3.0)/ExposureTime")).toLongLong(), 12345);
    EXPECT_EQ(store.value(QStringLiteral("Model X (USB3.0)/HFlip")).toLongLong(), 1);
    EXPECT_EQ(store.value(QStringLiteral("TopLevel")).toLongLong(), 3);
    EXPECT_EQ(store.group(), QString());
    // A stored text that is no number reads as 0, then clamped.
    store.setValue(QStringLiteral("Model X (USB3.0)/Hue"), QStringLiteral("many"));
    store.sync();
    // The default 9 plays no part because the key exists. The 0 lies inside -5 to 5 and stays;
    // with a minimum of 2 it is raised to 2.
    EXPECT_EQ(cfgRead("Model X (USB3.0)", "Hue", 9, -5, 5), 0);
    EXPECT_EQ(cfgRead("Model X (USB3.0)", "Hue", 9, 2, 5), 2);
}

// A raw 24-bit buffer whose pixel (x, y) holds (x, y, 100 + x) and whose
// row padding holds 0xEE.
std::vector<uint8_t> rawImage(int width, int height) {
    // Rows are padded to a multiple of 4 bytes, so a pixel must be addressed through the row size:
    // 3 pixels take 9 bytes in a row of 12.
    const size_t row = static_cast<size_t>(rawRowBytes(width));
    std::vector<uint8_t> data(row * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &data[row * y + 3 * x];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(100 + x);
        }
    }
    return data;
}

TEST(RawBufferTest, FlipsMoveWholePixelsAndRows) {
    EXPECT_EQ(rawRowBytes(1), 4);
    EXPECT_EQ(rawRowBytes(3), 12);
    EXPECT_EQ(rawRowBytes(5), 16);
    // Widths 1, 2, 3 and 5 leave 1, 2, 3 and 1 padding bytes, and the odd counts have a middle
    // column or row that must keep its place.
    for (int width : {1, 2, 3, 5}) {
        for (int height : {1, 2, 3}) {
            const std::vector<uint8_t> original = rawImage(width, height);
            const size_t row = static_cast<size_t>(rawRowBytes(width));
            std::vector<uint8_t> h = original;
            hFlipData(h.data(), width, height);
            std::vector<uint8_t> v = original;
            vFlipData(v.data(), width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // The pixel comes from the mirrored column but its three bytes keep their
                        // order: with width 3, column 0 must hold (2, y, 102). Reversing the row
                        // byte by byte would fail here.
                        const uint8_t want = original[row * y + 3 * (width - 1 - x) + c];
                        ASSERT_EQ(h[row * y + 3 * x + c], want) << width << "x" << height;
                        ASSERT_EQ(v[row * y + 3 * x + c],
                                  original[row * (height - 1 - y) + 3 * x + c]);
                    }
                }
                for (size_t pad = 3 * width; pad < row; ++pad) {
                    ASSERT_EQ(h[row * y + pad], 0xEE) << "row padding stays";
                }
            }
        }
    }
}

// The length counts bytes. With 5 only the first three are swapped and the other two stay; the
// lengths 2, 0 and -4 change nothing.
TEST(RawBufferTest, Bgr2rgbSwapsCompleteGroupsOnly) {
    const struct {
        std::vector<uint8_t> in;
        int length;
        std::vector<uint8_t> out;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6}, 6, {3, 2, 1, 6, 5, 4}},
        {{1, 2, 3, 4, 5, 6}, 5, {3, 2, 1, 4, 5, 6}},
        {{1, 2, 3}, 2, {1, 2, 3}},
        {{1, 2, 3}, 0, {1, 2, 3}},
        {{1, 2, 3}, -4, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = c.in;
        bgr2rgb(data.data(), c.length);
        EXPECT_EQ(data, c.out) << c.length;
    }
}

// U+FF01 to U+FF5E move down by 0xFEE0, so U+FF11 becomes 0x31, the digit 1, and the wide space
// U+3000 becomes a plain one. U+FF5F is the first code past that range and stays.
TEST(FullWidthTest, FullWidthFormsBecomePlain) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString::fromUtf16(u"\uFF11\uFF12\uFF0E\uFF15"), QStringLiteral("12.5")},
        {QString::fromUtf16(u"\u3000\uFF01\uFF5E\uFF5F"), QString::fromUtf16(u" !~\uFF5F")},
        {QString::fromUtf16(u"a\u00e9\u4e2d\U0001F600"),
         QString::fromUtf16(u"a\u00e9\u4e2d\U0001F600")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(singleByteCharSet(c.in), c.out) << qPrintable(c.in);
}

}  // namespace
