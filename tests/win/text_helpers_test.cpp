// The wide-text helpers: HRESULTs from Win32 errors, UTF-8 and UTF-16 both
// ways, "%ls" formatting, case-insensitive comparison and wcstod under a
// given locale.
#include <gtest/gtest.h>

#include <cmath>

#include "win/text_format.h"
#include "win/utf16.h"
#include "win/wide_case.h"
#include "win/wide_number.h"
#include "win/win_types.h"

namespace vandrel::win {
namespace {

// Pins the exact results of the wide-text helpers with tables of input and expected output, so
// that a changed edge case shows up as one failing row. The conversions are tested first, because
// later tests use NarrowUtf8 to name the failing row. Formatting follows, then comparison without
// case, then number parsing. Bad input is expected to give a defined result: replacement marks,
// "(null)", a length of zero or an out-of-range flag.
TEST(HResultFromWin32, UpperHalfIs8007AndLowerHalfTheCode) {
    struct Row {
        DWORD error;
        uint32_t hr;
    } rows[] = {
        {0, 0},
        {kErrorAccessDenied, 0x80070005},
        {kErrorBusy, 0x800700AA},
        {kErrorGenFailure, 0x8007001F},
        {kErrorFileNotFound, 0x80070002},
        {0x00012345, 0x80072345},  // only the low 16 bits are kept
        {0x80004005, 0x80004005},  // already an HRESULT
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<uint32_t>(HResultFromWin32(row.error)), row.hr) << row.error;
        // The way back is checked only for codes from 1 to 0xFFFF. A larger code such as
        // 0x00012345 has lost its upper bits and could only come back as 0x2345.
        if (row.error && row.error < 0x10000) {
            EXPECT_EQ(Win32ErrorOf(HResultFromWin32(row.error)), row.error);
        }
    }
    // An HRESULT outside the 0x8007 range carries no Win32 error, so the answer is 0 and not the
    // low half 0x4005.
    EXPECT_EQ(Win32ErrorOf(static_cast<HRESULT>(0x80004005)), 0u);
}

TEST(Utf16, ConvertsBothWaysWithSurrogatesAndReplacesBadInput) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xB7";  // a é € 📷
    const WideString wide = WidenUtf8(text);
    // Ten bytes become five units. The last character is U+1F4F7: less 0x10000 it is 0xF4F7, whose
    // upper ten bits 0x3D give 0xD83D and whose lower ten bits 0xF7 give 0xDCF7.
    EXPECT_EQ(wide, (WideString{VWTEXT('a'), 0xE9, 0x20AC, 0xD83D, 0xDCF7}));
    EXPECT_EQ(NarrowUtf8(wide), text);

    struct Bad {
        std::string utf8;
        WideString wide;
    } bad[] = {
        {"\xC3", {0xFFFD}},                                      // cut sequence
        {"\xE2\x82", {0xFFFD, 0xFFFD}},                          // cut, one mark per bad byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
        {"x\x80y", {VWTEXT('x'), 0xFFFD, VWTEXT('y')}},
    };
    // Decoding goes on at the byte after a bad one, so three bad bytes give three marks and the
    // good letters around a stray 0x80 survive.
    for (const Bad& row : bad) EXPECT_EQ(WidenUtf8(row.utf8), row.wide);
    // Unpaired surrogates, high or low, become U+FFFD.
    EXPECT_EQ(NarrowUtf8(WideString{0xD800, VWTEXT('b')}),
              "\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(NarrowUtf8(WideString{0xDC00}), "\xEF\xBF\xBD");
    // Null counts as empty text, so a caller need not test for it before asking for the length.
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(VWTEXT("abc")), 3u);
}

TEST(TextFormat, WideAndNarrowTextInBothFormats) {
    const WCHAR* model = VWTEXT("G3M\u00e9");
    EXPECT_EQ(FormatText("%s: %ls", "OpenInternal", model), "OpenInternal: G3M\xC3\xA9");
    // In a wide format "%s" still takes narrow text, here "capi", and "%ls" takes wide text. This
    // differs from the Microsoft wide printf functions, where a plain "%s" is wide, so formats
    // cannot be moved over unchanged.
    EXPECT_EQ(FormatWide(VWTEXT("Software\\%ls\\%s\\%ls"), VWTEXT("Vandrel"), "capi", model),
              VWTEXT("Software\\Vandrel\\capi\\G3M\u00e9"));
    EXPECT_EQ(FormatWide(VWTEXT("%u-%04x"), 3u, 0x11bu), VWTEXT("3-011b"));
    EXPECT_EQ(FormatWide(VWTEXT("%hs|%c|%lc"), "x", 'y', VWTEXT('z')), VWTEXT("x|y|z"));

    // Widths and precisions count bytes of the UTF-8 result; a precision never
    // splits the é.
    const WCHAR* text = VWTEXT("abc\u00e9");
    // The text is five bytes long, three letters and two bytes for the é. Width 6 therefore adds
    // one space. Precision 4 would cut the é in half, so the é is left out and only three bytes
    // are written.
    struct Row {
        const char* format;
        std::string expected;
    } rows[] = {
        {"[%6ls]", "[ abc\xC3\xA9]"},
        {"[%-6ls]", "[abc\xC3\xA9 ]"},
        {"[%.4ls]", "[abc]"},
        {"[%.5ls]", "[abc\xC3\xA9]"},
    };
    for (const Row& row : rows) EXPECT_EQ(FormatText(row.format, text), row.expected) << row.format;
    // The star takes the width from the argument before the text: 10 less 5 bytes leaves five
    // spaces.
    EXPECT_EQ(FormatText("[%*ls]", 10, text), "[     abc\xC3\xA9]");
    // A surrogate pair is one character for a wide precision.
    EXPECT_EQ(FormatWide(VWTEXT("%.2ls"), VWTEXT("a\U0001F4F7")), VWTEXT("a"));
    // The letter takes one unit and the pair two, so a precision of 3 holds both. With 2, as
    // above, only half the pair would fit and it is dropped whole.
    EXPECT_EQ(FormatWide(VWTEXT("%.3ls"), VWTEXT("a\U0001F4F7")), VWTEXT("a\U0001F4F7"));
}

TEST(TextFormat, NumbersNullsAndPercent) {
    EXPECT_EQ(FormatText("%d %i %u %x %X %o", -5, 7, 4000000000u, 255u, 255u, 8u),
              "-5 7 4000000000 ff FF 10");
    EXPECT_EQ(FormatText("%lld %llu %zu", -1LL, 18446744073709551615ULL, size_t{42}),
              "-1 18446744073709551615 42");
    // The short length marks cut the value to its type: 300 - 256 is 44 and 70000 - 65536 is 4464.
    EXPECT_EQ(FormatText("%hhu %hd", 300, 70000), "44 4464");
    EXPECT_EQ(FormatText("%08.3f|%-+5d|%#x", 3.14159, 7, 26u), "0003.142|+7   |0x1a");
    EXPECT_EQ(
        FormatText("%ls|%s", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)),
        "(null)|(null)");
    // A lone percent sign at the end of the format prints nothing, and the space before it stays.
    EXPECT_EQ(FormatText("100%% %"), "100% ");
    EXPECT_EQ(FormatWide(VWTEXT("%.2f%%"), 12.345), VWTEXT("12.35%"));
    int ignored = 0;
    EXPECT_EQ(FormatText("a%nb", &ignored), "ab");
    EXPECT_EQ(ignored, 0) << "%n writes nothing";
}

// The distance between upper and lower case differs by row: 0x20 for U+0416, 0x50 for U+0401, and
// 1 for U+0462 and the Latin Extended-A pairs. The signs U+00D7 and U+00F7 also lie 0x20 apart in
// the middle of the Latin-1 letters, so a fold that adds 0x20 to the whole block would wrongly
// make them equal.
TEST(WideCase, FoldsTheLettersOfTheCoveredScripts) {
    struct Row {
        const WCHAR* a;
        const WCHAR* b;
        bool equal;
    } rows[] = {
        {VWTEXT("{A5DCBF10-6530-11D2-901F-00C04FB951ED}"),
         VWTEXT("{a5dcbf10-6530-11d2-901f-00c04fb951ed}"), true},
        {VWTEXT("\\\\?\\USB#VID_0547"), VWTEXT("\\\\?\\usb#vid_0547"), true},
        {VWTEXT("\u00C9T\u00C9"), VWTEXT("\u00E9t\u00E9"), true},            // Latin-1
        {VWTEXT("\u0141\u0179"), VWTEXT("\u0142\u017A"), true},              // Latin Extended-A
        {VWTEXT("\u0178"), VWTEXT("\u00FF"), true},                          // Y with diaeresis
        {VWTEXT("\u0391\u0386\u038F"), VWTEXT("\u03B1\u03AC\u03CE"), true},  // Greek
        {VWTEXT("\u0416\u0401\u0462"), VWTEXT("\u0436\u0451\u0463"), true},  // Cyrillic
        {VWTEXT("\uFF21"), VWTEXT("\uFF41"), true},                          // full-width
        {VWTEXT("\u00D7"), VWTEXT("\u00F7"), false},                         // signs, not letters
        {VWTEXT("\u0130"), VWTEXT("i"), false},  // dotted capital I stays
        {VWTEXT("abc"), VWTEXT("abcd"), false},
        {VWTEXT(""), VWTEXT(""), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EqualsNoCase(row.a, row.b), row.equal) << NarrowUtf8(row.a);
    // Callers can rely on the sign only, not on a particular number. Once folded, "ab" is the
    // beginning of "AB_", and the shorter text sorts first.
    EXPECT_LT(CompareNoCase(VWTEXT("ABC"), VWTEXT("abd")), 0);
    EXPECT_GT(CompareNoCase(VWTEXT("b"), VWTEXT("A")), 0);
    EXPECT_LT(CompareNoCase(VWTEXT("ab"), VWTEXT("AB_")), 0);
    // Folding goes to lower case, so '_' (0x5F) sorts before the letters.
    EXPECT_GT(CompareNoCase(VWTEXT("A"), VWTEXT("_")), 0);
}

// The length counts the units used from the start of the text, leading white space included: "
// \t-2.5e3x" uses eight and stops at the "x". A separator with no digits after it still belongs to
// the number, so "7," has length 2. An exponent without digits is given back, which leaves "1e+"
// with length 1.
TEST(WideNumber, ParsesAsWcstodWithTheLocalesSeparator) {
    const NumberLocale dot{VWTEXT('.')};
    const NumberLocale comma{VWTEXT(',')};
    struct Row {
        const WCHAR* text;
        NumberLocale locale;
        double value;
        size_t length;
    } rows[] = {
        {VWTEXT("1,5"), comma, 1.5, 3},
        {VWTEXT("1.5"), comma, 1.0, 1},  // the other separator ends the number
        {VWTEXT("1,5"), dot, 1.0, 1},
        {VWTEXT(" \t-2.5e3x"), dot, -2500.0, 8},
        {VWTEXT("+,25"), comma, 0.25, 4},
        {VWTEXT("7,"), comma, 7.0, 2},
        {VWTEXT("1e"), dot, 1.0, 1},  // an exponent needs digits
        {VWTEXT("1e+"), dot, 1.0, 1},
        {VWTEXT("1E-2"), dot, 0.01, 4},
        {VWTEXT("0x1.8p1"), dot, 3.0, 7},
        {VWTEXT("0X1,8P1"), comma, 3.0, 7},
        {VWTEXT("0x"), dot, 0.0, 1},  // "0" and then an "x"
        {VWTEXT("-Infinity"), dot, -HUGE_VAL, 9},
        {VWTEXT("inf!"), dot, HUGE_VAL, 3},
        {VWTEXT("00012"), dot, 12.0, 5},
    };
    for (const Row& row : rows) {
        const ParsedDouble r = ParseDouble(row.text, row.locale);
        EXPECT_DOUBLE_EQ(r.value, row.value) << NarrowUtf8(row.text);
        EXPECT_EQ(r.length, row.length);
        EXPECT_FALSE(r.outOfRange);
    }
    // With no digits nothing is used up, not even a sign or white space, so a length of 0 is how a
    // caller tells "no number" from a parsed zero.
    for (const WCHAR* none :
         {VWTEXT(""), VWTEXT(","), VWTEXT("  "), VWTEXT("-"), VWTEXT("x1"), VWTEXT(".")}) {
        const ParsedDouble r = ParseDouble(none, comma);
        EXPECT_EQ(r.length, 0u);
        EXPECT_EQ(r.value, 0.0);
    }
}

TEST(WideNumber, NanAndOutOfRange) {
    const NumberLocale dot;
    ParsedDouble r = ParseDouble(VWTEXT("nan(0x7f_a)z"), dot);
    EXPECT_TRUE(std::isnan(r.value));
    // Three letters, two brackets and the six characters between them make 11. The "z" is left.
    EXPECT_EQ(r.length, 11u);
    r = ParseDouble(VWTEXT("NaN(oops"), dot);  // an unclosed bracket is not taken
    EXPECT_TRUE(std::isnan(r.value));
    EXPECT_EQ(r.length, 3u);

    // Overflow gives infinity with the sign kept, and the flag is what tells it from a written
    // "inf", which is in range. The length still covers the whole number.
    r = ParseDouble(VWTEXT("1e999"), dot);
    EXPECT_TRUE(r.outOfRange);
    EXPECT_EQ(r.value, HUGE_VAL);
    EXPECT_EQ(r.length, 5u);
    r = ParseDouble(VWTEXT("-123456e400"), dot);
    EXPECT_TRUE(r.outOfRange);
    EXPECT_EQ(r.value, -HUGE_VAL);
    // The value is 1e-404, far below the smallest double, so it becomes zero with the flag set.
    r = ParseDouble(VWTEXT("0.0001e-400"), dot);
    EXPECT_TRUE(r.outOfRange);
    EXPECT_EQ(r.value, 0.0);
    r = ParseDouble(VWTEXT("0x1p99999"), dot);
    EXPECT_TRUE(r.outOfRange);
    EXPECT_EQ(r.value, HUGE_VAL);
}

}  // namespace
}  // namespace vandrel::win
