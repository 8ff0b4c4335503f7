// The proposal of one automatic-exposure step: from one reference point by
// the ratio of the target to its brightness, from a bracket by linear
// interpolation, and in the gain states of policy 1 with the time pinned.
#include <algorithm>

#include "control/ae_arith.h"
#include "control/ae_step.h"

namespace vandrel {
namespace {

// Bounds of the intermediate values: ten times the largest time and gain,
// so that a time times a gain still fits in 64 bits.
constexpr int64_t kTimeBound = int64_t{1} << 36;
// At both bounds the product is 2^60, below the signed limit of 2^63.
constexpr int64_t kGainBound = int64_t{1} << 24;

// Negative values and NaN become 0, here and in GainOf.
int64_t TimeOf(double v) {
    return TruncateTo(v, 0, kTimeBound);
}
int64_t GainOf(double v) {
    return TruncateTo(v, 0, kGainBound);
}

}  // namespace

// Starts from the current setting, so whatever the policy leaves alone keeps its value. Status 1
// works from one reference point, 2 from a bracket, 3 and 4 from the gain states; with any other
// status no new exposure is worked out.
AeStep::Setting AeStep::Propose() {
    Setting out{Time(), Gain()};
    switch (p_.aeStatus) {
        // A black frame counts as brightness 1 to avoid dividing by zero, and one step changes the
        // exposure at most tenfold: target 120 at brightness 4 asks for 30 and gets 10.
        case 1: {
            const double ratio =
                std::clamp(static_cast<double>(target_) / std::max(B(1), 1), 0.1, 10.0);
            if (ratio > 1)
                ProposeBrighter(out, ratio);
            else
                ProposeDarker(out, ratio);
            break;
        }
        case 2:
            ProposeFromBracket(out);
            break;
        case 3:
        case 4:
            ProposeGainStates(out);
            break;
        default:
            break;
    }
    if (OwnsTime()) out.time = AF(out.time);
    return out;
}

// Scales either time or gain by the ratio, not both. The two combined policies raise their second
// quantity only once the first stands at its maximum.
void AeStep::ProposeBrighter(Setting& out, double r) const {
    const int64_t t1 = T(1), g1 = G(1);
    switch (policy_) {
        case kAeTimeOnly:
            out.time = AF(TimeOf(r * t1));
            break;
        case kAeGainOnly:
            out.gain = GainOf(r * g1);
            break;
        case kAeTimeThenGain:
            if (t1 == maxT_) {
                out.time = maxT_;
                out.gain = GainOf(r * g1);
            } else {
                int64_t t = AF(TimeOf(r * t1));
                // If the result falls back on t1, one flicker step is added; otherwise the
                // proposal would repeat the reference time and get no brighter.
                if (FlickerSteps() && t == t1) t += step_;
                out.time = t;
                out.gain = minGain_;
            }
            break;
        default:  // gain first, then time
            if (g1 == maxGain_) {
                out.gain = maxGain_;
                out.time = AF(TimeOf(r * t1));
            } else {
                out.gain = GainOf(r * g1);
                // The time stays at its minimum for as long as the gain has room to grow.
                out.time = minT_;
            }
            break;
    }
}

// From an over-exposed reference (brightness above 230) the ratio says little:
// with an over-exposure policy of 2 and more the step is capped at that many
// thousandths of the largest exposure and the reference is dropped.
void AeStep::ProposeDarker(Setting& out, double r) {
    const bool overExposedRef = B(1) > kAeOverExposed;
    const bool capped = overPolicy_ >= 2 && overExposedRef;
    const double share = overPolicy_ / 1000.0;
    const double maxTime = p_.aeMaxTime, maxGain = p_.aeMaxGain;
    const double minTime = p_.aeMinTime;
    // With an over-exposure policy of 250, a largest time of 100000 and a largest gain of 400,
    // this is 100000 * 0.25 * 400 = 10000000.
    const int64_t ceiling = TimeOf(maxTime * share * maxGain);  // C: a time times a gain
    // Used as a divisor below, hence at least 1 even if the minimum gain is 0.
    const int64_t lowGain = std::max<int64_t>(minGain_, 1);
    const int64_t t1 = T(1), g1 = G(1);
    switch (policy_) {
        case kAeGainOnly:
            out.gain = CapGain(GainOf(r * g1), overExposedRef);
            break;
        case kAeTimeOnly: {
            int64_t t = TimeOf(r * t1);
            // Adding 500 rounds to the nearest: policy 3 with a largest time of 12500 gives 37.5,
            // which becomes 38. The 64-bit factor keeps the product from overflowing.
            const int64_t limit = (int64_t{overPolicy_} * p_.aeMaxTime + 500) / 1000;
            if (capped && t > limit) {
                t = limit;
                p_.aeStatus = 0;
            }
            out.time = OneStepLess(AF(t));
            break;
        }
        case kAeTimeThenGain:
            // The gain cannot go lower, so the time takes the whole reduction; under the cap it is
            // the ceiling divided by the gain.
            if (g1 == minGain_) {
                int64_t t = TimeOf(r * t1);
                out.gain = minGain_;
                if (capped && ceiling < int64_t{minGain_} * t) t = ceiling / lowGain;
                out.time = OneStepLess(AF(t));
                p_.aeStatus = 0;
            } else {
                int64_t t = t1, g = GainOf(r * g1);
                if (overExposedRef) {
                    // What the gain cannot absorb moves to the time with the product kept: r =
                    // 0.25, t1 = 40000, g1 = 200 and a minimum gain of 100 give gain 100 and time
                    // 20000, and both forms multiply to 2000000.
                    if (g < minGain_) {
                        g = minGain_;
                        t = TimeOf(r * t1 * g1 / lowGain);
                    }
                    if (overPolicy_ >= 2 && ceiling < g * t) {
                        // Both branches land on the ceiling, up to truncation. With the numbers
                        // above, a minimum gain of 160 exceeds 400 * 0.25, so the time becomes
                        // 10000000 / 160 = 62500; a minimum of 100 does not, so gain 100 goes with
                        // the largest time.
                        if (minGain_ > maxGain * share) {
                            g = minGain_;
                            t = TimeOf(maxTime * share * maxGain / lowGain);
                        } else {
                            g = GainOf(maxGain * share);
                            t = p_.aeMaxTime;
                        }
                    }
                    p_.aeStatus = 0;
                }
                out.time = OneStepLess(AF(t));
                out.gain = g;
            }
            break;
        default:  // gain first, then time
            // With the time already at its minimum, only the gain can shrink.
            if (t1 == minT_) {
                out.time = minT_;
                out.gain = CapGain(GainOf(r * g1), overExposedRef);
            } else {
                int64_t g = g1, t = TimeOf(r * t1);
                if (overExposedRef) {
                    // The mirror of the time-first case: r = 0.1, t1 = 2000, g1 = 300 and a
                    // minimum time of 500 would give time 200, so the time becomes 500 and the
                    // gain 120.
                    if (t < p_.aeMinTime) {
                        t = p_.aeMinTime;
                        g = GainOf(t1 * r * g1 / std::max(minTime, 1.0));
                    }
                    if (overPolicy_ >= 2 && ceiling < g * t) {
                        // Here the share falls on the time and the gain goes to its maximum,
                        // unless the minimum time is already above that share.
                        if (minTime > maxTime * share) {
                            t = p_.aeMinTime;
                            g = GainOf(maxTime * share * maxGain / std::max(minTime, 1.0));
                        } else {
                            t = TimeOf(maxTime * share);
                            g = p_.aeMaxGain;
                        }
                    }
                    p_.aeStatus = 0;
                }
                out.time = AF(t);
                out.gain = g;
            }
            break;
    }
}

// The target lies between points 1 and 2. As in ProposeBrighter, the combined policies move their
// second quantity only when point 1 has the first at its maximum.
void AeStep::ProposeFromBracket(Setting& out) const {
    const int64_t t1 = T(1), t2 = T(2), g1 = G(1), g2 = G(2);
    switch (policy_) {
        case kAeTimeOnly:
            out.time = AF(Interpolate(1, t1, t2, true));
            break;
        case kAeGainOnly:
            out.gain = Interpolate(1, g1, g2, false);
            break;
        case kAeTimeThenGain:
            if (t1 == maxT_) {
                out.time = maxT_;
                out.gain = Interpolate(1, g1, g2, false);
            } else {
                int64_t t = AF(Interpolate(1, t1, t2, true));
                // A result on either end would measure a known point again, so it moves one step
                // inwards: with t1 = 10000, t2 = 40000 and a step of 10000, 10000 becomes 20000
                // and 40000 becomes 30000. A bracket no wider than one step has nothing between
                // its ends, so the lower one is taken.
                if (FlickerSteps()) {
                    if (t2 - t1 <= step_)
                        t = t1;
                    else if (t == t1)
                        t += step_;
                    else if (t == t2)
                        t -= step_;
                }
                out.time = t;
                out.gain = minGain_;
            }
            break;
        default:  // gain first, then time
            if (g1 == maxGain_) {
                out.gain = g1;
                out.time = AF(Interpolate(1, t1, t2, true));
            } else {
                out.gain = Interpolate(1, g1, g2, false);
                out.time = minT_;
            }
            break;
    }
}

void AeStep::ProposeGainStates(Setting& out) const {
    out.time = AF(T(3));
    // Status 3 has only point 3 and scales its gain, at most tenfold; status 4 interpolates
    // between points 3 and 4.
    if (p_.aeStatus == 3)
        out.gain = GainOf(std::min(10.0, static_cast<double>(target_) / std::max(B(3), 1)) * G(3));
    else
        out.gain = Interpolate(3, G(3), G(4), false);
}

// Between points k (below the target) and k + 1 (above it) where the target
// falls on their line; towards the lower point when the upper one is
// over-exposed (its brightness is clipped).
int64_t AeStep::Interpolate(int k, int64_t low, int64_t high, bool isTime) const {
    const int64_t bLow = B(k), bHigh = B(k + 1);
    // Between 1000 and 5000 a time becomes 2000 and a gain 3000.
    if (bHigh > kAeOverExposed) return isTime ? low + (high - low) / 4 : (low + high) / 2;
    // Equal brightnesses would divide by zero below, so the middle is taken.
    if (bHigh == bLow) return (low + high) / 2;
    // Target 120 between brightness 80 at 1000 and 160 at 3000 gives 3000 - 40 * 2000 / 80 = 2000.
    return high + (target_ - bHigh) * (high - low) / (bHigh - bLow);
}

// When rounding undoes a reduction and gives back the reference time, one flicker step is taken
// off, not below 0, so that the picture still gets darker.
int64_t AeStep::OneStepLess(int64_t rounded) const {
    if (FlickerSteps() && rounded == T(1)) return std::max<int64_t>(rounded - step_, 0);
    return rounded;
}

// Policy 250 with a largest gain of 400 limits the gain to 100. The status is reset only when the
// limit really cuts the gain; otherwise the reference stays in use.
int64_t AeStep::CapGain(int64_t gain, bool overExposedRef) {
    const int64_t limit = (int64_t{overPolicy_} * p_.aeMaxGain + 500) / 1000;
    if (overPolicy_ >= 2 && overExposedRef && gain > limit) {
        p_.aeStatus = 0;
        return limit;
    }
    return gain;
}

}  // namespace vandrel
