// The numeric rules of the lens controller: f-numbers and the aperture list,
// the two step sets, the climb's step with its guarded divisions, the fine
// step, the climb's peak levels, the focus-change bands and the contrast
// test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/lens/aperture_list.h"
#include "control/lens/focus_rules.h"

namespace vandrel::lens {
namespace {

TEST(ApertureRules, FNumbersAreEighthsOfAStopFromCodeEight) {
    EXPECT_DOUBLE_EQ(FNumberOf(8), 1.0);
    EXPECT_NEAR(FNumberOf(24), 2.0, 1e-12);
    EXPECT_NEAR(FNumberOf(13), 1.2418, 1e-4);
    EXPECT_NEAR(FNumberOf(72), 16.0, 1e-12);
}

TEST(ApertureRules, TheListRunsBetweenTheLensesMinimumAndMaximum) {
    struct Case {
        uint8_t minimum, maximum;
        int32_t count;
        const char* firstText;
        const char* lastText;
        uint8_t firstCode, lastCode;
    } cases[] = {
        {13, 91, 30, "1.2", "36", 13, 91},  // the whole table
        {28, 72, 18, "2.2", "16", 28, 72},  // ends replaced by the lens's own codes
        {40, 40, 1, "4", "4", 40, 40},
        {5, 99, 30, "1.2", "36", 5, 99},    // beyond the table on both sides
        {29, 24, 1, "2.5", "2.5", 29, 29},  // a minimum above the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.minimum} << " " << int{c.maximum});
        const ApertureList list = BuildApertures(c.minimum, c.maximum);
        ASSERT_EQ(list.Count(), c.count);
        EXPECT_EQ(std::string(list.texts[0]), c.firstText);
        EXPECT_EQ(std::string(list.texts[c.count - 1]), c.lastText);
        EXPECT_EQ(list.codes.front(), c.firstCode);
        EXPECT_EQ(list.codes.back(), c.lastCode);
    }
    const ApertureList list = BuildApertures(28, 72);
    EXPECT_EQ(list.IndexOf(32), 2);
    EXPECT_EQ(list.IndexOf(33), -1);
}

TEST(FocusRules, RangesFrom2000StepsUseTheLargeStepSet) {
    struct Case {
        int32_t range;
        int32_t fine, second, coarse;
    } cases[] = {{1999, 10, 30, 75}, {2000, 20, 60, 150}, {-2500, 20, 60, 150}, {0, 10, 30, 75}};
    for (const Case& c : cases) {
        const StepSet s = StepSetFor(c.range);
        EXPECT_EQ(s.fine, c.fine) << c.range;
        EXPECT_EQ(s.second, c.second) << c.range;
        EXPECT_EQ(s.coarse, c.coarse) << c.range;
    }
    EXPECT_EQ(CoarseMaximumFor(237, 3000), 350);
    EXPECT_EQ(CoarseMaximumFor(241, 3000), 2170);
}

TEST(FocusRules, TheClimbStepFallsBackToTheCoarseStepWhereTheFormulaHasNoValue) {
    const StepSet steps{20, 60, 150};
    struct Case {
        int32_t focal, distance2;
        double fNumber;
        int32_t step;
    } cases[] = {
        {50, 600, 2.0, 150},    // about 40: below the coarse step
        {50, 600, 11.3, 227},   // 10·D2/(10·D2 − f) · 20 · F
        {50, 600, 32.0, 322},   // F counts up to 16
        {0, 600, 16.0, 150},    // no focal length
        {50, 5, 16.0, 150},     // 10·D2 = f
        {50, 0, 16.0, 150},     // no distance
        {-50, 600, 16.0, 150},  // a focal length that cannot be
        {60, 6, 16.0, 150},     // 10·D2 = f again
        {59, 6, 16.0, 2170},    // just beyond: a huge step, held at the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focal << " " << c.distance2 << " " << c.fNumber);
        EXPECT_EQ(CoarseStepFor(c.focal, c.distance2, 3000, c.fNumber, steps, 2170), c.step);
    }
}

TEST(FocusRules, OnlyTheModelledLensStepsByItsFormula) {
    const StepSet steps{20, 60, 150};
    EXPECT_EQ(FineStepFor(36912, 1500, 2.0, steps), 20);
    // e = 1.49e-6·p² + 335.7·F + 282.2 − 0.06465·p − 0.06192·F·p, step e/8
    EXPECT_EQ(FineStepFor(241, 0, 1.0, steps), 60);     // 617.9 / 8, held at the second step
    EXPECT_EQ(FineStepFor(241, 3000, 1.0, steps), 31);  // 251.6 / 8
    EXPECT_EQ(FineStepFor(241, 6000, 1.0, steps), 20);  // below zero, held at the fine step
}

TEST(FocusRules, TheClimbsPeakLevelFollowsTheSampleCount) {
    EXPECT_EQ(ClimbPeakLevel(20000), 600.0);
    EXPECT_EQ(ClimbPeakLevel(19999), 700.0);
    EXPECT_EQ(ClimbPeakLevel(10000), 700.0);
    EXPECT_EQ(ClimbPeakLevel(9999), 800.0);
}

TEST(FocusRules, AFocusChangeIsMeasuredInTheReferencesBand) {
    struct Case {
        double reference, value;
        bool changed;
    } cases[] = {
        {6000, 7000, false}, {6000, 7001, true}, {4500, 3700, false}, {4500, 3699, true},
        {3000, 3600, false}, {3000, 3601, true}, {2000, 2400, false}, {2000, 1599, true},
        {800, 1000, false},  {800, 1001, true},  {799, 899, false},   {799, 900, true},
        {0, 100, false},     {0, 101, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusValueChanged(c.reference, c.value), c.changed)
            << c.reference << " -> " << c.value;
}

TEST(FocusRules, TheContrastTestLooksSixBeforeAndFourAfterThePeak) {
    std::vector<double> values(20, 100.0);
    values[10] = 140;    // the peak
    values[3] = 10000;   // seven before it: outside the window
    values[15] = 10000;  // five after it: outside
    EXPECT_NEAR(PeakVariance(values, 10), 1600.0 * 10 / 121, 1e-9);
    EXPECT_LT(PeakVariance(values, 10), kNoContrastVariance);
    values[4] = 1000;  // six before: inside
    EXPECT_GT(PeakVariance(values, 10), kNoContrastVariance);
    EXPECT_EQ(PeakVariance({}, 0), 0.0);
    EXPECT_EQ(PeakVariance({5.0}, 0), 0.0);
}

}  // namespace
}  // namespace vandrel::lens
