// The free helpers of the ground floor: time units, per-camera parameter
// groups in the settings store and full-width characters.
#include <gtest/gtest.h>

#include <QSettings>
#include <vector>

#include "common/build_constants.h"
#include "common/camera_param_store.h"
#include "common/full_width.h"
#include "common/time_units.h"
#include "tests/app/support/app_test_support.h"

namespace {

// formatTime splits a count of microseconds from hours downwards: 3723004005 is 3723 s, so 1 h 2
// min 3 s, then 4 ms and 5 us. Hours do not roll over into days: 90061001001 gives 25 h.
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
        // No case expects a 9, so an output that formatTime leaves unwritten fails, even in the
        // all-zero case.
        unsigned h = 9, m = 9, s = 9, ms = 9, us = 9;
        formatTime(c.t, h, m, s, ms, us);
        EXPECT_EQ(std::vector<unsigned>({h, m, s, ms, us}),
                  std::vector<unsigned>({c.h, c.m, c.s, c.ms, c.us}))
            << c.t;
    }
}

// The tests write to the settings store, so it is cleared around each of them; the "Missing" cases
// need a key that nobody stored.
class ParamStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

// Stored values and the default of a missing key are clamped alike: 7 in 0..1 gives 1, a missing
// key with default -5 gives 0. With minimum 9 and maximum 3, 7 comes back as 3 and is not raised
// to 9 afterwards.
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
    // The first number is what a missing key returns; the third caps the stored 7 at 6.
    stParam limits{4, 2, 6};
    EXPECT_EQ(cfgRead("Cam A", "Seven", &limits), 6);
    EXPECT_EQ(cfgRead("Cam A", "Missing", &limits), 4);
    EXPECT_EQ(cfgRead("Cam B", "Seven", &limits), 4) << "groups are separate";
}

TEST_F(ParamStoreTest, GroupsAndKeysLandInTheApplicationStore) {
    cfgWrite("Model X (USB3.0)", "ExposureTime", 12345);
    cfgWrite("Model X (USB3.0)", "HFlip", 1);
    cfgWrite(nullptr, "TopLevel", 3);
    // A separate QSettings object shows where the values went: the group is the part before the
    // slash, and a null group puts the key at the top level.
    QSettings store(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()));
    EXPECT_EQ(store.value(QStringLiteral("Model X (USB3.0)/ExposureTime")).toLongLong(), 12345);
    EXPECT_EQ(store.value(QStringLiteral("Model X (USB3.0)/HFlip")).toLongLong(), 1);
    EXPECT_EQ(store.value(QStringLiteral("TopLevel")).toLongLong(), 3);
    EXPECT_EQ(store.group(), QString());
    // A stored text that is no number reads as 0, then clamped.
    store.setValue(QStringLiteral("Model X (USB3.0)/Hue"), QStringLiteral("many"));
    store.sync();
    // The default 9 plays no part because the key exists; it would have come back as 5.
    EXPECT_EQ(cfgRead("Model X (USB3.0)", "Hue", 9, -5, 5), 0);
    EXPECT_EQ(cfgRead("Model X (USB3.0)", "Hue", 9, 2, 5), 2);
}

// U+FF01 to U+FF5E lie 0xFEE0 above their ASCII forms, so U+FF11 becomes 0x31, the digit 1; the
// wide space U+3000 lies outside that rule. U+FF5F, just past the range, and the surrogate pair of
// U+1F600 stay.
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
