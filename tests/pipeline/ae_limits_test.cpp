// The check of the automatic exposure's limits where its three callers differ:
// the whole range bounds every gain from below, the maxima only from above,
// and named minima meet the maxima in force with or without a gain range.
#include "pipeline/ae_limits.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

TEST(AeLimits, EachSetterKeepsItsOwnRules) {
    using V = AeLimitsVerdict;
    using A = AeLimitsAsked;
    struct Case {
        const char* name;
        A asked;
        bool gainRange;
        AeLimits in;
        V verdict;
        AeLimits out;  // completed, where accepted
    };
    const Case cases[] = {
        {"range: zeros complete",
         A::kRange,
         true,
         {0, 0, 0, 0},
         V::kAccepted,
         {350000, 0, 500, 100}},
        {"range: gain below 100", A::kRange, true, {1000, 0, 99, 0}, V::kOutOfBounds, {}},
        {"range: minimum gain below 100", A::kRange, true, {1000, 0, 200, 99}, V::kOutOfBounds, {}},
        {"range: gains not looked at without a gain range",
         A::kRange,
         false,
         {1000, 0, 99, 7},
         V::kAccepted,
         {1000, 0, 99, 7}},
        {"range: time order", A::kRange, false, {1000, 2000, 0, 0}, V::kMinimumAboveMaximum, {}},
        {"maxima: a gain below 100 above the minimum in force",
         A::kMaxima,
         true,
         {1000, 0, 60, 50},
         V::kAccepted,
         {1000, 0, 60, 50}},
        {"maxima: gain above 5000", A::kMaxima, true, {1000, 0, 5001, 100}, V::kOutOfBounds, {}},
        {"maxima: time above 5 s", A::kMaxima, false, {5000001, 0, 0, 0}, V::kOutOfBounds, {}},
        {"maxima: zero time completes",
         A::kMaxima,
         false,
         {0, 0, 0, 0},
         V::kAccepted,
         {350000, 0, 0, 0}},
        {"minima: gain above the maximum without a gain range",
         A::kMinima,
         false,
         {350000, 10, 500, 501},
         V::kMinimumAboveMaximum,
         {}},
        {"minima: zeros stay zeros", A::kMinima, true, {0, 0, 0, 0}, V::kAccepted, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        AeLimits l = c.in;
        EXPECT_EQ(CheckAeLimits(l, c.asked, c.gainRange), c.verdict) << c.name;
        if (c.verdict != V::kAccepted) continue;
        EXPECT_EQ(l.maxTime, c.out.maxTime) << c.name;
        EXPECT_EQ(l.minTime, c.out.minTime) << c.name;
        EXPECT_EQ(l.maxGain, c.out.maxGain) << c.name;
        EXPECT_EQ(l.minGain, c.out.minGain) << c.name;
    }
}

}  // namespace
}  // namespace vandrel
