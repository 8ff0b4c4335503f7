#include "isp/measure/ae_needs_adjust.h"

namespace vandrel {
namespace {

// Differences in 64 bits: the fields are signed 32-bit and may be far apart.
int64_t Diff(int64_t a, int64_t b) {
    return a - b;
}
int64_t Abs(int64_t v) {
    return v < 0 ? -v : v;
}

// upper / lower > 5 in double precision, for upper > lower (so a zero lower
// value gives an infinite quotient).
bool RatioAboveFive(double upper, double lower) {
    return lower == 0 ? upper > 0 : upper / lower > 5;
}

bool TimeRatioAboveFive(uint32_t upper, uint32_t lower) {
    return upper > lower && RatioAboveFive(upper, lower);
}
bool GainRatioAboveFive(int32_t upper, int32_t lower) {
    return upper > lower && RatioAboveFive(upper, lower);
}

// Status 1 and 3: one reference; true when the brightness moved away from it
// on the far side of the target by more than the tolerance.
bool LeftSingleReference(int64_t ref, int64_t target, int64_t bri, int64_t tol) {
    if (ref > target) return bri > ref && Diff(bri, ref) > tol;
    return bri < ref && Diff(ref, bri) > tol;
}

// Steps 1 to 4 of statuses 2 and 4: the target or the brightness left the bracket.
bool LeftBracket(int64_t low, int64_t high, int64_t target, int64_t bri, int64_t tol) {
    if (target > high && Diff(target, high) > tol) return true;
    if (target < low && Diff(low, target) > tol) return true;
    if (bri < low && Diff(low, bri) > tol) return true;
    return bri > high && Diff(bri, high) > tol;
}

// The brightness still moves, but by less than a tenth of its distance to the
// target: stepping again is worth it. Only for a change d > 0.
bool CreepsTowardsTarget(int64_t change, int64_t bri, int64_t target) {
    const int64_t distance = Abs(Diff(bri, target));
    if (distance == 0) return false;
    return static_cast<double>(change) / static_cast<double>(distance) < 0.1;
}

bool Status2(const AeAdjustParams& ae, int64_t bri, uint32_t p, int64_t tol) {
    const int64_t target = ae.aeTarget;
    const int64_t b0 = ae.aeRefBri[0], b1 = ae.aeRefBri[1];
    const uint32_t t0 = ae.aeRefTime[0], t1 = ae.aeRefTime[1];
    const int32_t g0 = ae.aeRefGain[0], g1 = ae.aeRefGain[1];
    if (LeftBracket(b0, b1, target, bri, tol)) return true;

    // The brighter reference must not have been reached with less exposure.
    switch (p) {
        case 0:
            if (t0 > t1) return true;
            break;
        case 2:
            if (g0 > g1) return true;
            break;
        case 3:
            if (t0 == t1 ? g0 > g1 : t0 > t1) return true;
            break;
        default:
            if (g0 == g1 ? t0 > t1 : g0 > g1) return true;
            break;
    }

    const int64_t change = Abs(Diff(bri, ae.aeLastBri));
    if (change > 0) return CreepsTowardsTarget(change, bri, target);

    if (bri > 230) return true;
    const bool spread = Diff(b1, b0) > ae.aeThreshold;
    const bool timeRoom = t1 < ae.aeMaxTime && spread;
    const bool gainRoom = g1 < ae.aeMaxGain && spread;
    switch (p) {
        case 0:
            return TimeRatioAboveFive(t1, t0) || timeRoom;
        case 2:
            return GainRatioAboveFive(g1, g0) || gainRoom;
        case 3:
            return GainRatioAboveFive(g1, g0) || gainRoom || TimeRatioAboveFive(t1, t0) || timeRoom;
        default:
            return TimeRatioAboveFive(t1, t0) || timeRoom || GainRatioAboveFive(g1, g0) || gainRoom;
    }
}

bool Status4(const AeAdjustParams& ae, int64_t bri, int64_t tol) {
    const int64_t target = ae.aeTarget;
    const int64_t b2 = ae.aeRefBri[2], b3 = ae.aeRefBri[3];
    const int32_t g2 = ae.aeRefGain[2], g3 = ae.aeRefGain[3];
    if (LeftBracket(b2, b3, target, bri, tol)) return true;

    const int64_t change = Abs(Diff(bri, ae.aeLastBri));
    if (change > 0) return CreepsTowardsTarget(change, bri, target);

    if (bri > 230) return true;
    if (g3 > g2) return RatioAboveFive(g3, g2);
    return g3 < ae.aeMaxGain && Diff(b3, b2) > ae.aeThreshold;
}

}  // namespace

bool AeNeedsAdjust(const AeAdjustParams& ae, int32_t brightness, uint32_t policy) {
    const int64_t tol = ae.lightFrequency <= 1 ? 4 : 2;
    const int64_t target = ae.aeTarget;
    const uint32_t p = policy & 0xFF;
    switch (ae.aeStatus) {
        case 1:
            return LeftSingleReference(ae.aeRefBri[0], target, brightness, tol);
        case 2:
            return Status2(ae, brightness, p, tol);
        case 3:
            return LeftSingleReference(ae.aeRefBri[2], target, brightness, tol);
        case 4:
            return Status4(ae, brightness, tol);
        default:
            return false;
    }
}

}  // namespace vandrel
