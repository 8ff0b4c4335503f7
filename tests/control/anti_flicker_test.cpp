// Anti-flicker rounding: half up to whole mains half-periods, never below one,
// one step down when the camera cannot expose that long, exact for exposures
// far beyond what 32-bit products hold.
#include "control/anti_flicker.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vandrel {
namespace {

TEST(AntiFlicker, RoundsToHalfPeriodsOfTheLightMode) {
    struct Case {
        uint8_t light;
        uint32_t cameraMax;
        uint32_t time;
        uint32_t expected;
    };
    constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    const Case cases[] = {
        // 50 Hz: steps of 10 ms, half up.
        {kLightMains50Hz, kNoLimit, 14999, 10000},
        {kLightMains50Hz, kNoLimit, 15000, 20000},
        {kLightMains50Hz, kNoLimit, 4999, 10000},  // never below one step
        {kLightMains50Hz, kNoLimit, 1, 10000},
        {kLightMains50Hz, kNoLimit, 0, 10000},
        {kLightMains50Hz, kNoLimit, 5000, 10000},
        // 60 Hz: steps of 25000 / 3 µs.
        {kLightMains60Hz, kNoLimit, 1, 8333},
        {kLightMains60Hz, kNoLimit, 12500, 16666},
        {kLightMains60Hz, kNoLimit, 12499, 8333},
        {kLightMains60Hz, kNoLimit, 8333, 8333},
        {kLightMains60Hz, kNoLimit, 350000, 350000},
        // A rounded result above the camera's maximum drops one step.
        {kLightMains50Hz, 25000, 26000, 20000},
        {kLightMains50Hz, 30000, 26000, 30000},
        {kLightMains60Hz, 20000, 24000, 16666},
        // Hour-long exposures: 3 x t passes 2^32 beyond 1,431,655,765 µs.
        {kLightMains60Hz, kNoLimit, 1431655766, 1431658333},
        {kLightMains60Hz, kNoLimit, 2000000000, 2000000000},
        {kLightMains60Hz, kNoLimit, 4000004000, 4000000000},
        {kLightMains50Hz, kNoLimit, 4294967295u, 4294960000u},  // 4294970000 does not fit
        // DC and unknown modes leave the time alone.
        {kLightDc, kNoLimit, 14999, 14999},
        {kLightDc, 100, 14999, 14999},
        {7, kNoLimit, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AntiFlickerTime(c.light, c.cameraMax, c.time), c.expected)
            << int{c.light} << " " << c.cameraMax << " " << c.time;
}

TEST(AntiFlicker, OneStepPerMode) {
    EXPECT_EQ(AntiFlickerStep(kLightMains60Hz), 8333u);
    EXPECT_EQ(AntiFlickerStep(kLightMains50Hz), 10000u);
    EXPECT_EQ(AntiFlickerStep(kLightDc), 1u);
    EXPECT_EQ(AntiFlickerExpoTime(nullptr, 14999), 14999u);
}

}  // namespace
}  // namespace vandrel
