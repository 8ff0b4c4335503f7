#pragma once
// The limits within which the automatic exposure may move the exposure time
// (µs) and the analogue gain (percent): their defaults and bounds, and the
// one check of the limits a host asks for, used by all three setters of the
// pipeline owner (the whole range, the maxima, the minima).
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

constexpr uint32_t kDefaultAeMaxTime = VANDRELCAM_AE_MAXTIME_DEF;
constexpr uint32_t kAeMaxTimeLimit = VANDRELCAM_AE_MAXTIME_LIMIT;
constexpr uint16_t kDefaultAeMaxGain = VANDRELCAM_AE_MAXGAIN_DEF;
constexpr uint16_t kDefaultAeMinGain = VANDRELCAM_AE_MINGAIN_DEF;
// The gains a host may name as limits, where it names the whole range.
constexpr uint16_t kAeGainLow = 100;
constexpr uint16_t kAeGainHigh = 5000;

struct AeLimits {
    uint32_t maxTime = kDefaultAeMaxTime;
    uint32_t minTime = 0;
    uint16_t maxGain = kDefaultAeMaxGain;
    uint16_t minGain = kDefaultAeMinGain;
};

// Which limits the host names; the others are those in force.
enum class AeLimitsAsked {
    kRange,   // all four
    kMaxima,  // the maximum time and gain
    kMinima,  // the minimum time and gain
};

enum class AeLimitsVerdict {
    kAccepted,
    kOutOfBounds,          // a limit beyond what any camera takes
    kMinimumAboveMaximum,  // logged by the caller with its own words
};

// Completes the limits the host named (a zero maximum means its default;
// with the whole range a zero minimum gain too) and checks them against
// their bounds and each other. Without an analogue gain (`gainRange`
// false) the gains are neither completed nor checked, except that named
// minima are never above the maxima in force.
AeLimitsVerdict CheckAeLimits(AeLimits& limits, AeLimitsAsked asked, bool gainRange);

}  // namespace vandrel
