/*
 * Moves exposure time and gain one step nearer the brightness target for a measured frame. Run
 * first decides whether the frame counts, then handles over-exposure, out-of-range settings and
 * convergence before HandleState updates the reference points. Propose turns those points into a
 * new setting, which Apply damps and Finalize rounds and limits. An AeStep copies its limits and
 * the previous setting at construction and serves a single frame, while the search itself lives on
 * in the pipeline through aeStatus, the aeRef arrays and aeLastBri.
 */
#include "control/ae_step.h"

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "control/ae_arith.h"
#include "control/anti_flicker.h"
#include "isp/measure/ae_needs_adjust.h"

namespace vandrel {
namespace {

// The aeEnable value of a one-shot run, which sets aeEnable to 0 when it converges or gives up.
constexpr uint32_t kAeOnce = 2;
// A time further than this from its flicker-rounded value is rounded first.
constexpr int64_t kFlickerSlack = 9;

}  // namespace

// An aePolicy above 3 falls back to time only. prevTime_ and prevGain_ must be taken before
// anything moves the setting, because Apply damps towards them and Finalize compares with them.
AeStep::AeStep(PlPipeline& p, int32_t brightness)
    : p_(p),
      bri_(brightness),
      policy_(p.settings.aePolicy <= kAeGainThenTime ? p.settings.aePolicy : uint8_t{kAeTimeOnly}),
      lightMode_(p.settings.lightFrequency),
      target_(p.settings.aeTarget),
      threshold_(p.settings.aeThreshold),
      overPolicy_(p.overPolicy),
      once_(p.settings.aeEnable == kAeOnce),
      minT_(AntiFlickerExpoTime(&p, p.aeMinTime)),
      maxT_(AntiFlickerExpoTime(&p, p.aeMaxTime)),
      minGain_(p.aeMinGain),
      maxGain_(p.aeMaxGain),
      prevTime_(p.settings.expoTime),
      prevGain_(p.settings.expoGain),
      step_(AntiFlickerStep(p.settings.lightFrequency)) {}

// ---- Time and gain ----

void AeStep::SetTime(int64_t t) {
    p_.settings.expoTime = static_cast<uint32_t>(ClampTo(t, 0, 0xFFFFFFFF));
}

// Limits before narrowing: a plain cast would turn 70000 into 4464 instead of 65535.
void AeStep::SetGain(int64_t g) {
    p_.settings.expoGain = static_cast<uint16_t>(ClampTo(g, 0, 0xFFFF));
}

int64_t AeStep::AF(int64_t t) const {
    return AntiFlickerExpoTime(&p_, static_cast<uint32_t>(ClampTo(t, 0, 0xFFFFFFFF)));
}

// ---- Reference points ----

void AeStep::Record(int k) {
    // Points are numbered from 1, the arrays from 0. A quantity the policy does not move keeps its
    // old entry, so DiffersFrom leaves it out of the comparison.
    p_.aeRefBri[k - 1] = bri_;
    if (OwnsTime()) p_.aeRefTime[k - 1] = Time();
    if (OwnsGain()) p_.aeRefGain[k - 1] = Gain();
}

void AeStep::CopyPoint(int to, int from) {
    p_.aeRefBri[to - 1] = p_.aeRefBri[from - 1];
    p_.aeRefTime[to - 1] = p_.aeRefTime[from - 1];
    p_.aeRefGain[to - 1] = p_.aeRefGain[from - 1];
}

bool AeStep::DiffersFrom(int k) const {
    const bool time = Time() != T(k), gain = Gain() != G(k);
    if (policy_ == kAeTimeOnly) return time;
    if (policy_ == kAeGainOnly) return gain;
    return time || gain;
}

// ---- The step ----

uint32_t AeStep::Run(const OrvixcamFrameInfo& info) {
    // Due runs ahead of the over-exposure test because it also clears the stable flag and advances
    // the frame counter, whichever branch follows.
    const bool due = Due(info);
    if (bri_ > kAeOverExposed) {
        VLOG_DETAIL("%s: over exposure, nBri = %d, aeStatus = %d, autoexpo = %d", "AutoExposure",
                    bri_, p_.aeStatus, static_cast<int>(p_.settings.aeEnable));
        // A one-shot run ends here only on a due frame; otherwise it leaves at the check below. A
        // continuous run jumps to the minimum only from state 0, or from state 1 with an
        // over-exposed point 1; other states go on with the normal search.
        if (once_) {
            if (due) {
                SetTime(minT_);
                SetGain(minGain_);
                VLOG_DEBUG("%s: once exit without stable, over exposure, nBri = %d, threshold = %d",
                           "AutoExposure", bri_, static_cast<int>(threshold_));
                return GiveUp();
            }
        } else if (overPolicy_ == 0 &&
                   (p_.aeStatus == 0 || (p_.aeStatus == 1 && B(1) > kAeOverExposed))) {
            // Even a frame still in flight: the scene went bright at once.
            JumpToMinimum();
            Finalize();
            return kAeNothing;
        }
    }
    if (!due) return kAeNothing;
    // A corrected setting needs a new frame before it can be judged, so the step ends and the
    // search restarts from state 0.
    if (RepairRange()) {
        p_.aeStatus = 0;
        return kAeNothing;
    }
    bri_ = std::max(bri_, 1);  // the ratios divide by it
    // The comparison is strict: with target 120 and threshold 10, brightness 111 to 129 is stable
    // and 110 is not. A threshold of 0 is never met.
    if (std::abs(int64_t{bri_} - target_) < threshold_) {
        p_.aeStatus = 0;
        p_.stable = 1;
        if (once_) {
            VLOG_DEBUG("%s: stable now, once finish, nBri = %d, threshold = %d", "AutoExposure",
                       bri_, static_cast<int>(threshold_));
            p_.settings.aeEnable = 0;
        } else {
            VLOG_DETAIL("%s: stable now, nBri = %d, threshold = %d", "AutoExposure", bri_,
                        static_cast<int>(threshold_));
        }
        return kAeStable;
    }
    VLOG_DETAIL("%s: nBri = %d, aeStatus = %d, aeRefBri = %d, %d, %d, %d", "AutoExposure", bri_,
                p_.aeStatus, B(1), B(2), B(3), B(4));
    VLOG_DETAIL("%s: nBri = %d, aeStatus = %d, aeRefTime = %d, %d, %d, %d", "AutoExposure", bri_,
                p_.aeStatus, static_cast<int>(T(1)), static_cast<int>(T(2)), static_cast<int>(T(3)),
                static_cast<int>(T(4)));
    VLOG_DETAIL("%s: nBri = %d, aeStatus = %d, aeRefGain = %d, %d, %d, %d", "AutoExposure", bri_,
                p_.aeStatus, static_cast<int>(G(1)), static_cast<int>(G(2)), static_cast<int>(G(3)),
                static_cast<int>(G(4)));
    if (once_ && OnceExit()) return GiveUp();
    // False means that no proposal is wanted for this frame; the state handler may already have
    // moved the setting itself.
    if (!HandleState()) return kAeNothing;
    return Apply(Propose());
}

// A frame taken with the current time and gain is due at once. Otherwise the counter makes the
// frame due when it reaches a multiple of aeInterval, so with an interval of 4 a counter going
// from 3 to 4 qualifies. An interval of 0, or no model, waits for a matching frame.
bool AeStep::Due(const OrvixcamFrameInfo& info) {
    p_.stable = 0;
    if (info.expotime == Time() && info.expogain == Gain()) return true;
    const uint32_t n = p_.model ? p_.model->aeInterval : 0;
    if (n == 0) return false;
    ++p_.frameCounter;
    return p_.frameCounter % n == 0;
}

// Makes at most one correction per call and reports it. At 60 Hz a time of 8340 is 7 away from
// 8333 and stays, while 8350 is 17 away and is rounded.
bool AeStep::RepairRange() {
    if (FlickerSteps() && OwnsTime() && std::abs(int64_t{Time()} - AF(Time())) > kFlickerSlack) {
        SetTime(AF(Time()));
        return true;
    }
    if (OwnsTime() && (Time() < minT_ || Time() > maxT_)) {
        SetTime(Time() < minT_ ? minT_ : maxT_);
        return true;
    }
    if (OwnsGain() && (Gain() < minGain_ || Gain() > maxGain_)) {
        SetGain(Gain() < minGain_ ? minGain_ : maxGain_);
        return true;
    }
    return false;
}

// One-shot runs stop at the end of their range.
bool AeStep::OnceExit() {
    const bool timeTop = Time() == maxT_, gainTop = Gain() == maxGain_;
    const bool timeBottom = Time() == minT_, gainBottom = Gain() == minGain_;
    // The two mixed policies must have both values at the limit, since either one could otherwise
    // still move.
    const bool top = policy_ == kAeTimeOnly   ? timeTop
                     : policy_ == kAeGainOnly ? gainTop
                                              : timeTop && gainTop;
    const bool bottom = policy_ == kAeTimeOnly   ? timeBottom
                        : policy_ == kAeGainOnly ? gainBottom
                                                 : timeBottom && gainBottom;
    if (bri_ < target_ && top) {
        VLOG_DEBUG("%s: once exit without stable, too dark, nBri = %d, threshold = %d",
                   "AutoExposure", bri_, static_cast<int>(threshold_));
        return true;
    }
    if (bri_ >= target_ && bottom) {
        VLOG_DEBUG("%s: once exit without stable, too bright, nBri = %d, threshold = %d",
                   "AutoExposure", bri_, static_cast<int>(threshold_));
        return true;
    }
    return false;
}

// With aeEnable at 0, PL_AutoExposure skips the pipeline until it is enabled again.
uint32_t AeStep::GiveUp() {
    p_.stable = 0;
    p_.aeStatus = 0;
    p_.settings.aeEnable = 0;
    return kAeGaveUp;
}

// ---- States ----

bool AeStep::HandleState() {
    switch (p_.aeStatus) {
        case 0:
            // Before bracketing, a continuous run trades extra gain for time, so that the search
            // starts at the lowest gain. The state stays 0; the next due frame finds the gain at
            // its minimum and records point 1.
            if (!once_ && policy_ == kAeTimeThenGain && Gain() != minGain_ && Time() < maxT_) {
                MoveIntoTime(true);
                Finalize();
                return false;
            }
            // The mirror case for gain first: the time goes to its minimum and the gain makes up
            // for it.
            if (!once_ && policy_ == kAeGainThenTime && Time() != minT_ && Gain() < maxGain_) {
                MoveIntoGain(true);
                Finalize();
                return false;
            }
            Record(1);
            p_.aeStatus = 1;
            return true;
        case 1:
            return HandleState1();
        case 2:
            return HandleState2();
        case 3:
        case 4:
            return HandleGainStates();
        default:
            p_.aeStatus = 0;
            return false;
    }
}

// Callers ask this before recording the current frame, so the new brightness is judged against the
// earlier reference points.
bool AeStep::ConditionChanged(uint8_t policy) const {
    AeAdjustParams a;
    a.aeTarget = p_.settings.aeTarget;
    a.lightFrequency = lightMode_;
    a.aeThreshold = static_cast<int32_t>(ClampTo(threshold_, 0, 0x7FFFFFFF));
    a.aeMaxGain = p_.aeMaxGain;
    a.aeMaxTime = p_.aeMaxTime;
    a.aeStatus = p_.aeStatus;
    for (int i = 0; i < 4; ++i) {
        a.aeRefBri[i] = p_.aeRefBri[i];
        a.aeRefTime[i] = p_.aeRefTime[i];
        a.aeRefGain[i] = p_.aeRefGain[i];
    }
    a.aeLastBri = p_.aeLastBri;
    return AeNeedsAdjust(a, bri_, policy);
}

bool AeStep::HandleState1() {
    if (ConditionChanged(policy_)) {
        VLOG_DETAIL("%s: condition change from 1, nBri = %d", "AutoExposure", bri_);
        // When React returns false it has only reset the state, so there is no new setting to
        // round or limit.
        if (React(policy_)) Finalize();
        return false;
    }
    const int32_t b1 = B(1);
    // With target 120, a point 1 of 150 followed by 90 is a downward crossing, and 90 followed by
    // 150 an upward one. Either way point 1 ends up below the target and point 2 above it. If the
    // setting did not differ, the scene changed by itself and gives no bracket.
    const bool downward = bri_ < target_ && target_ < b1;
    const bool upward = b1 < target_ && target_ <= bri_ && bri_ <= kAeOverExposed;
    if ((downward || upward) && DiffersFrom(1)) {
        if (downward) {
            // The old point 1 must be saved as point 2 before Record overwrites it.
            CopyPoint(2, 1);
            Record(1);
        } else {
            Record(2);
        }
        p_.aeStatus = 2;
        p_.aeLastBri = bri_;
    } else {
        Record(1);
    }
    return true;
}

bool AeStep::HandleState2() {
    if (ConditionChanged(policy_)) {
        VLOG_DETAIL("%s: condition change from 2, nBri = %d", "AutoExposure", bri_);
        if (React(policy_)) Finalize();
        return false;
    }
    // Replaces the end of the bracket on the same side of the target, which keeps the target
    // between points 1 and 2.
    Record(bri_ < target_ ? 1 : 2);
    p_.aeLastBri = bri_;
    // The time bracket is one flicker step wide at the lower time: the time
    // stays there and the gain takes over.
    if (FlickerSteps() && policy_ == kAeTimeThenGain && T(2) - T(1) == step_ && T(1) == Time()) {
        p_.aeStatus = 3;
        // Index 2 is point 3, the start of the gain search. At 50 Hz, points at 10000 and 20000
        // leave no time between them, so the time stays at 10000 and the gain rises from its
        // minimum.
        p_.aeRefTime[2] = p_.aeRefTime[0];
        p_.aeRefBri[2] = bri_;
        p_.aeRefGain[2] = minGain_;
    }
    return true;
}

bool AeStep::HandleGainStates() {
    if (once_ || policy_ != kAeTimeThenGain) return false;
    if (ConditionChanged(kAeTimeThenGain)) {
        VLOG_DETAIL("%s: condition change from %d, nBri = %d", "AutoExposure", p_.aeStatus, bri_);
        if (React(kAeTimeThenGain)) Finalize();
        return false;
    }
    if (p_.aeStatus == 3) {
        const int32_t b3 = B(3);
        // The same crossing logic as in state 1, now with points 3 and 4 as the darker and
        // brighter ends in gain.
        if (bri_ < target_ && target_ < b3 && DiffersFrom(3)) {
            CopyPoint(4, 3);
            p_.aeStatus = 4;
            p_.aeLastBri = bri_;
            Record(3);
        } else if (b3 < target_ && target_ <= bri_) {
            if (!DiffersFrom(3)) {
                // The brightness crossed the target at an unchanged setting, so only the reading
                // is refreshed and no bracket is formed.
                p_.aeRefBri[2] = bri_;
            } else {
                Record(4);
                p_.aeStatus = 4;
                p_.aeLastBri = bri_;
            }
        } else {
            Record(3);
        }
    } else {
        Record(bri_ < target_ ? 3 : 4);
        p_.aeLastBri = bri_;
    }
    return true;
}

// ---- Moves ----

bool AeStep::React(uint8_t policy) {
    if (overPolicy_ != 0 || bri_ <= kAeOverExposed) {
        // Moving the exposure leaves aeStatus as it was. If the condition still holds next time,
        // the gain is already at its minimum and the search falls back to state 0.
        if (policy == kAeTimeThenGain && Gain() != minGain_ && Time() < maxT_) {
            MoveIntoTime(false);
            return true;
        }
        if (policy == kAeGainThenTime && Time() != minT_ && Gain() < maxGain_) {
            MoveIntoGain(false);
            return true;
        }
        p_.aeStatus = 0;
        return false;
    }
    JumpToMinimum();
    p_.aeStatus = 0;
    return true;
}

// The same exposure as time at the lowest gain.
void AeStep::MoveIntoTime(bool limited) {
    uint64_t t = 0;
    if (minGain_ != 0) {
        // Gain times time needs 64 bits. Gain 300 at 10000 µs with a lowest gain of 100 becomes
        // 30000 µs.
        t = (uint64_t{Gain()} * Time() + minGain_ / 2) / minGain_;
        if (t > 0xFFFFFFFFu) t = 0;
    }
    int64_t time = AF(static_cast<int64_t>(t));
    if (limited) time = ClampTo(time, minT_, maxT_);
    SetTime(time);
    SetGain(minGain_);
}

// The same exposure as gain at the shortest time.
void AeStep::MoveIntoGain(bool limited) {
    // The gain is worked out before the time is overwritten: 40000 µs at gain 100 with a shortest
    // time of 10000 µs gives gain 400.
    int64_t gain = TruncateTo(static_cast<double>(Time()) / minT_ * Gain(), 0, 0xFFFF);
    if (limited) gain = ClampTo(gain, minGain_, maxGain_);
    SetGain(gain);
    SetTime(minT_);
}

void AeStep::JumpToMinimum() {
    if (OwnsTime()) SetTime(minT_);
    if (OwnsGain()) SetGain(minGain_);
}

uint32_t AeStep::Apply(const Setting& proposal) {
    // A one-shot run whose proposal equals the current setting would make no further progress, so
    // it gives up.
    if (once_) {
        const bool sameTime = proposal.time == Time(), sameGain = proposal.gain == Gain();
        const bool same = policy_ == kAeTimeOnly   ? sameTime
                          : policy_ == kAeGainOnly ? sameGain
                                                   : sameTime && sameGain;
        if (same) {
            VLOG_DEBUG(
                "%s: once exit without stable, step is too big and result is the same as the "
                "last one, nBri = %d, threshold = %d",
                "AutoExposure", bri_, static_cast<int>(threshold_));
            return GiveUp();
        }
    }
    if (OwnsTime()) SetTime(proposal.time);
    if (OwnsGain()) SetGain(proposal.gain);
    // An over-exposed frame keeps the full proposal, without damping or Finalize; RepairRange
    // checks the setting on the next due frame.
    if (bri_ > kAeOverExposed) return kAeNothing;
    // Damping: part of the previous setting stays.
    const double timeDamp = std::min<uint16_t>(p_.settings.expoTimeDamp, 1000) / 1000.0;
    const double gainDamp = std::min<uint16_t>(p_.settings.expoGainDamp, 1000) / 1000.0;
    // Damping is in thousandths, capped at 1000 so the new share cannot go negative. With 250, a
    // previous time of 10000 and a proposal of 20000 give 17500.
    if (OwnsTime())
        SetTime(TruncateTo(static_cast<double>(proposal.time) * (1 - timeDamp) +
                               static_cast<double>(prevTime_) * timeDamp,
                           0, 0xFFFFFFFF));
    if (OwnsGain())
        SetGain(TruncateTo(static_cast<double>(proposal.gain) * (1 - gainDamp) +
                               static_cast<double>(prevGain_) * gainDamp,
                           0, 0xFFFF));
    Finalize();
    return kAeNothing;
}

// Rounds the new time to the flicker step and limits time and gain to their
// ranges. A time the step moved, but which rounds back to where it was, moves
// one whole step its way; a time the step kept (the gain states of policy 1,
// gain changes at the longest time) stays.
void AeStep::Finalize() {
    if (OwnsTime()) {
        int64_t t = Time();
        if (FlickerSteps()) {
            const int64_t unrounded = t;
            t = AF(unrounded);
            // At 50 Hz, 23000 after 20000 rounds back to 20000 and would stall the search, so it
            // becomes 30000. The clamp below keeps this extra step within the limits.
            if (t == prevTime_ && unrounded != prevTime_)
                t = unrounded > prevTime_ ? int64_t{prevTime_} + step_ : int64_t{prevTime_} - step_;
        }
        SetTime(ClampTo(t, minT_, maxT_));
    }
    if (OwnsGain()) SetGain(ClampTo(Gain(), minGain_, maxGain_));
}

}  // namespace vandrel
