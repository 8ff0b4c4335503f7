// Translated texts with printf conversions: formatted only when their
// conversions are exactly what the caller supplies, else shown as they are.
#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/printf_text.h"

namespace {

const QList<QVariant> kPath = {QStringLiteral("/data/slide.png")};
const QList<QVariant> kSizes = {1280, 960, 2592, 1944};
const QList<QVariant> kZoom = {50.0};

TEST(PrintfTextTest, TextsAreFormattedOnlyWithExactlyTheirConversions) {
    const struct {
        const char* format;
        QList<QVariant> args;
        const char* expected;  // null: the text unchanged
    } cases[] = {
        {"Cannot save %s.", kPath, "Cannot save /data/slide.png."},
        {"%-20s|", kPath, "/data/slide.png     |"},
        {"%d x %d, largest %d x %d", kSizes, "1280 x 960, largest 2592 x 1944"},
        {"%ld x %hd, %lld x %i", kSizes, "1280 x 960, 2592 x 1944"},
        {"%05d/%x/%o/%u", {42, 255, 8, 7}, "00042/ff/10/7"},
        {"Zoomed to %.0f%%.", kZoom, "Zoomed to 50%."},
        {"%g %e", {0.5, 1500.0}, "0.5 1.500000e+03"},
        {"100%% sure", {}, "100% sure"},
        // Anything else stays as it is.
        {"Cannot save.", kPath, nullptr},  // too few conversions
        {"%s and %s", kPath, nullptr},     // too many
        {"%d x %d", kPath, nullptr},       // wrong kind
        {"%s", {42}, nullptr},             // an integer for a string
        {"%f", {42}, nullptr},             // an integer for a floating value
        {"%d", {1.5}, nullptr},            // and the other way
        {"%n%s", kPath, nullptr},          // writes through its argument
        {"%1$s", kPath, nullptr},          // positional
        {"%*d %d", {3, 4}, nullptr},       // width from the arguments
        {"%.*f", {2, 1.5}, nullptr},       // precision from the arguments
        {"%ls", kPath, nullptr},           // a wide string
        {"%c%p", {65, 0}, nullptr},        // characters and pointers
        {"%s %", kPath, nullptr},          // a "%" that ends the text
        {"%9999999999d", {1}, nullptr},    // a width of gigabytes
        {"%.5000f", kZoom, nullptr},       // a precision too long
        {"%q", {}, nullptr},               // no conversion letter
    };
    for (const auto& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : format;
        EXPECT_EQ(formatTranslated(format, c.args), expected) << c.format;
    }
}

TEST(PrintfTextTest, KindsAreListedInOrder) {
    QList<PrintfKind> kinds;
    ASSERT_TRUE(printfKinds(QStringLiteral("%s: %5.2f%% of %d"), &kinds));
    EXPECT_EQ(kinds,
              (QList<PrintfKind>{PrintfKind::String, PrintfKind::Floating, PrintfKind::Integer}));
    EXPECT_TRUE(printfKinds(QStringLiteral("none %%"), &kinds));
    EXPECT_TRUE(kinds.isEmpty());
    EXPECT_FALSE(printfKinds(QStringLiteral("%n"), &kinds));
}

// The shipped English texts carry the conversions their callers supply.
TEST(PrintfTextTest, TheEnglishTextsFitTheirCallers) {
    const struct {
        const char* id;
        QList<PrintfKind> kinds;
    } texts[] = {
        {"ids_savefilefail2", {PrintfKind::String}},
        {"ids_videocalibratemax1",
         {PrintfKind::Integer, PrintfKind::Integer, PrintfKind::Integer, PrintfKind::Integer}},
        {"ids_videozoomfloat", {PrintfKind::Floating}},
    };
    for (const auto& t : texts) {
        QList<PrintfKind> kinds;
        EXPECT_TRUE(printfKinds(g_ml->value(t.id), &kinds)) << t.id;
        EXPECT_EQ(kinds, t.kinds) << t.id;
    }
}

}  // namespace
