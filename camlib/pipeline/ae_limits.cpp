/*
 * Completes and checks automatic-exposure limits in place, so the caller's struct may hold
 * filled-in defaults even when the verdict is a refusal.
 */
#include "pipeline/ae_limits.h"

namespace vandrel {

AeLimitsVerdict CheckAeLimits(AeLimits& limits, AeLimitsAsked asked, bool gainRange) {
    // Minima are compared as they stand: a zero minimum gain takes no default here.
    if (asked == AeLimitsAsked::kMinima) {
        const bool above = limits.minTime > limits.maxTime || limits.minGain > limits.maxGain;
        return above ? AeLimitsVerdict::kMinimumAboveMaximum : AeLimitsVerdict::kAccepted;
    }
    if (limits.maxTime == 0) limits.maxTime = kDefaultAeMaxTime;
    if (limits.maxTime > kAeMaxTimeLimit) return AeLimitsVerdict::kOutOfBounds;
    if (gainRange) {
        if (limits.maxGain == 0) limits.maxGain = kDefaultAeMaxGain;
        if (limits.maxGain > kAeGainHigh) return AeLimitsVerdict::kOutOfBounds;
        // When the maxima alone are named, the gain floor is skipped and the maximum is held
        // against the minimum in force instead.
        if (asked == AeLimitsAsked::kRange) {
            if (limits.maxGain < kAeGainLow) return AeLimitsVerdict::kOutOfBounds;
            if (limits.minGain == 0) limits.minGain = kDefaultAeMinGain;
            if (limits.minGain < kAeGainLow) return AeLimitsVerdict::kOutOfBounds;
        }
        if (limits.maxGain < limits.minGain) return AeLimitsVerdict::kMinimumAboveMaximum;
    }
    return limits.maxTime < limits.minTime ? AeLimitsVerdict::kMinimumAboveMaximum
                                           : AeLimitsVerdict::kAccepted;
}

}  // namespace vandrel
