/*
 * Rounds exposure times to whole half-periods of the mains light. The public functions pick the
 * period for the light mode and share one integer helper.
 */
#include "control/anti_flicker.h"

#include <algorithm>

#include "pipeline/pl_pipeline.h"

namespace vandrel {
namespace {

// Half-periods of `period` / `divisor` µs: 25000 / 3 at 60 Hz, 10000 / 1 at 50 Hz.
uint32_t RoundToHalfPeriods(uint64_t time, uint64_t period, uint64_t divisor,
                            uint32_t cameraMaxTime) {
    // Scaling first keeps 25000/3 exact: 12500 µs at 60 Hz becomes 37500, one and a half periods,
    // and rounds up to two, 16666 µs.
    const uint64_t scaled = time * divisor;
    uint64_t n = scaled / period;
    const uint64_t rest = scaled % period;
    if (rest * 2 >= period)
        ++n;
    else if (n == 0)
        return static_cast<uint32_t>(period / divisor);
    uint64_t result = n * period / divisor;
    // At 50 Hz with a maximum of 15000, a time of 16000 rounds to 20000 and drops to 10000.
    if (result > cameraMaxTime) result = (n * period - period) / divisor;
    return static_cast<uint32_t>(std::min<uint64_t>(result, 0xFFFFFFFFu));
}

}  // namespace

uint32_t AntiFlickerTime(uint8_t lightMode, uint32_t cameraMaxTime, uint32_t time) {
    switch (lightMode) {
        case kLightMains60Hz:
            return RoundToHalfPeriods(time, 25000, 3, cameraMaxTime);
        case kLightMains50Hz:
            return RoundToHalfPeriods(time, 10000, 1, cameraMaxTime);
        default:
            return time;
    }
}

uint32_t AntiFlickerExpoTime(const PlPipeline* p, uint32_t time) {
    if (!p) return time;
    return AntiFlickerTime(p->settings.lightFrequency, p->expoMax, time);
}

uint32_t AntiFlickerStep(uint8_t lightMode) {
    // In the mains modes 1 µs rounds to zero half-periods, which the helper raises to one.
    return AntiFlickerTime(lightMode, 0xFFFFFFFFu, 1);
}

}  // namespace vandrel
