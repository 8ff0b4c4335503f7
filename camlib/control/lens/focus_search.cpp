// One contrast auto-focus search: from the nearer end a coarse climb to the
// first clear peak, back towards it, then a fine search that steps past the
// peak and returns to it, and a settle that keeps the focused state as the
// reference of continuous focus.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/log.h"
#include "control/lens/lens_control.h"

namespace vandrel::lens {
namespace {

constexpr uint32_t kMeasurePauseMs = 5;
constexpr int kSamePositionLimit = 5;
constexpr int32_t kEndPeakZone = 40;
// With whole positions, more than 39 from an end is the same as not within kEndPeakZone, so a
// clear peak of the climb never takes the end branch of ReturnToBest.
constexpr int32_t kPeakInside = 39;
constexpr double kPeakFall = 1.1;
constexpr int kEndPeakProbes = 4;
constexpr int kClimbStepsMax = 1000;
constexpr int kLevelReversals = 2;
constexpr double kLevelAbsolute = 0.1;
constexpr double kLevelRelative = 0.1;
constexpr int kSettleMeasures = 5;
constexpr uint32_t kSettleMs = 50;
constexpr uint32_t kSettledCountChange = 200;
constexpr size_t kBufferValues = 500;

}  // namespace

// Runs the phases in order and lets each leave its result in the members: the climb sets the best
// position, ReturnToBest moves near it, and FineSearch sets the final status. Any failed move or
// measure sets lost_, which skips the remaining phases and cancels the search.
void LensControl::AutoFocusScan() {
    // Later steps compare mode_ with this copy to notice a change of mode during the search.
    searchMode_ = mode_.load();
    if (searchMode_ != kModeOnce && searchMode_ != kModeContinuous) {
        SetStatus(kStatusCancelled);
        return;
    }
    VLOG_DEBUG("%s: <--, mode = %u", "AutoFocusScan", searchMode_);
    windowState_ = kWindowUnchanged;
    steps_ = StepSetFor(farLimit_ - nearLimit_);
    step_ = steps_.fine;
    SetStatus(kStatusSearching);
    history_ = {};
    historyCount_ = 0;
    RestartBuffer();
    phase_ = 0;
    samePosition_ = 0;
    // No real position equals this value, so the first position checked counts as new.
    lastPosition_ = INT_MIN;
    reversals_ = 0;
    justReversed_ = false;
    endStopHit_ = false;
    lost_ = false;
    coarseMaximum_ = CoarseMaximumFor(info_.lensid, farLimit_);
    ReadPosition();
    ReadApertureRange();
    fNumber_ = FNumberOf(info_.curaperture);

    // Start at the nearer end and look towards the other.
    const bool fromNear = info_.curpos < farLimit_ / 2;
    // The direction selects the end to run to, so it is set before the move and turned round after
    // it.
    direction_ = fromNear ? -1 : 1;
    if (MoveFocus(true, 0) < 0) lost_ = true;
    direction_ = fromNear ? 1 : -1;
    climbValues_.clear();
    if (!lost_ && MeasureNow()) {
        climbValues_.push_back(measure_.value);
        timing_.SleepMs(kMeasurePauseMs);
        // The second measure, taken after a pause, becomes the first best value. If it fails,
        // lost_ keeps the climb from starting.
        MeasureNow();
    }
    if (!lost_) {
        best_ = measure_.value;
        bestPosition_ = info_.curpos;
        climbValues_.push_back(measure_.value);
        const Climb climb = ClimbCoarse();
        if (climb == Climb::kEnded && !lost_ && ClimbWasFlat()) {
            // The whole range looked the same: nothing to focus on.
            Settle(kStatusNoContrast);
            return;
        }
        // An interrupted climb skips the return but still reaches FineSearch, whose own checks of
        // mode and phase end the search.
        if (climb != Climb::kInterrupted && !lost_) ReturnToBest();
        if (!lost_) SetUpFineSearch();
        if (!lost_) FineSearch();
    }
    // The lens or the stream fell silent: the search is given up.
    if (lost_) SetStatus(kStatusCancelled);
    VLOG_DEBUG("%s: -->, status = %u", "AutoFocusScan", status_.load());
}

// Returns false only when no measure arrives. A moved window still returns true and is noted in
// phase_, which the search loops test on their next pass.
bool LensControl::MeasureNow() {
    if (!WaitFocusMeasure()) {
        lost_ = true;
        return false;
    }
    if (windowState_ != kWindowUnchanged) phase_ = kPhaseWindowMoved;
    return true;
}

bool LensControl::SamePositionAgain() {
    // The first sight of a position counts as one, so the fifth check in a row at the same place
    // returns true. The count carries over from the climb to the fine search.
    if (info_.curpos == lastPosition_) return ++samePosition_ >= kSamePositionLimit;
    lastPosition_ = info_.curpos;
    samePosition_ = 1;
    return false;
}

LensControl::Climb LensControl::ClimbCoarse() {
    for (int i = 0; i < kClimbStepsMax; ++i) {
        if (SamePositionAgain()) {
            FallBackToTracking(searchMode_);
            return Climb::kStill;
        }
        if (mode_ != searchMode_) {
            SetStatus(kStatusCancelled);
            return Climb::kInterrupted;
        }
        if (phase_ == kPhaseWindowMoved) {
            SetStatus(kStatusWindowMoved);
            return Climb::kInterrupted;
        }
        ReadDistances();
        const int32_t step = CoarseStepFor(info_.focallength, info_.distance2, farLimit_, fNumber_,
                                           steps_, coarseMaximum_);
        // Closer than one step to either end, the lens takes half steps: 100 from an end with a
        // step of 150, it moves 75.
        const int32_t room = std::min(info_.curpos - nearLimit_, farLimit_ - info_.curpos);
        const int moved = MoveBy(room >= step ? step : step / 2);
        if (moved < 0) return Climb::kInterrupted;
        // A result of 1 is an end stop; the climb ends there without another measure.
        if (moved == 1) return Climb::kEnded;
        if (!MeasureNow()) return Climb::kInterrupted;
        climbValues_.push_back(measure_.value);
        if (measure_.value > best_) {
            best_ = measure_.value;
            bestPosition_ = info_.curpos;
            continue;
        }
        // A best value of 1100 needs a later one below 1000. The best must also pass the level for
        // its sample count and lie well inside the range, so that noise or an end is not taken for
        // a peak.
        const bool clearPeak =
            measure_.value < best_ / kPeakFall && best_ > ClimbPeakLevel(measure_.count) &&
            bestPosition_ > nearLimit_ + kPeakInside && bestPosition_ < farLimit_ - kPeakInside;
        if (clearPeak) return Climb::kPeak;
    }
    // Running out of steps counts as reaching the end, so the flatness test applies here as well.
    return Climb::kEnded;
}

// The climb's values pass the same contrast test as the fine search's.
bool LensControl::ClimbWasFlat() const {
    return Variance(climbValues_, 0, climbValues_.size()) < kNoContrastVariance;
}

void LensControl::ReturnToBest() {
    const bool nearEnd = bestPosition_ - nearLimit_ < kEndPeakZone;
    const bool farEnd = farLimit_ - bestPosition_ < kEndPeakZone;
    // The phase set here takes FineSearch straight out of its loop to settle by position, so these
    // few probes replace the fine sweep.
    if (nearEnd || farEnd) {
        // The peak lies at an end: look just inside it, step by step.
        phase_ = kPhaseEndPeak;
        if (MoveTo(nearEnd ? nearMargin_ : farMargin_) < 0 || !MeasureNow()) return;
        double last = measure_.value;
        for (int i = 0; i < kEndPeakProbes; ++i) {
            // MoveTo left direction_ pointing the way it moved, and the probes go on that way.
            // After the first fall the lens turns and takes one fine step back.
            if (MoveBy(steps_.fine) < 0 || !MeasureNow()) return;
            if (measure_.value < last) {
                Reverse();
                if (MoveBy(steps_.fine) < 0) return;
                break;
            }
            last = measure_.value;
        }
    } else {
        direction_ = bestPosition_ > info_.curpos ? 1 : -1;
        // Stops two fine steps short, so that the fine search can approach the peak. With the best
        // at 1200, the lens at 1500 and a fine step of 20 it moves 260, to 1240.
        const int32_t distance = std::abs(bestPosition_ - info_.curpos) - 2 * steps_.fine;
        if (distance > 0 && MoveBy(distance) < 0) return;
    }
    // SetUpFineSearch compares its trial step with this value.
    MeasureNow();
}

void LensControl::SetUpFineSearch() {
    // At or beyond a margin only the way inwards is left, so no trial step is needed.
    if (info_.curpos <= nearMargin_) {
        direction_ = 1;
    } else if (info_.curpos > farMargin_) {
        direction_ = -1;
    } else {
        // The trial step heads for the nearer end; a falling value or an end stop shows it was the
        // wrong way.
        direction_ = info_.curpos - nearLimit_ >= farLimit_ - info_.curpos ? 1 : -1;
        const double before = measure_.value;
        const int moved = MoveBy(step_);
        if (moved < 0) return;
        endStopHit_ = moved == 1;
        if (!RecordFocusStep()) return;
        if (measure_.value < before || endStopHit_) Reverse();
    }
}

// Each pass checks for a reason to stop, then moves one step, records it and tests for a peak.
// Whatever ends the sweep sets phase_, and the next pass leaves the loop for the switch, which
// settles accordingly.
void LensControl::FineSearch() {
    for (;;) {
        // AutoFocusScan sets the status for this case.
        if (lost_) return;
        if (SamePositionAgain()) {
            FallBackToTracking(searchMode_);
            SetStatus(kStatusCancelled);
            return;
        }
        if (mode_ != searchMode_) {
            SetStatus(kStatusCancelled);
            return;
        }
        if (phase_ != kPhaseFine) break;
        const bool atMargin = (direction_ > 0 && info_.curpos > farMargin_) ||
                              (direction_ < 0 && info_.curpos < nearMargin_) || endStopHit_;
        // A search that has just turned at the margin is still beyond it, so it gets one pass to
        // move away.
        if (atMargin && !justReversed_) {
            // The sweep reached the end of the range without passing a peak.
            if (PeakVariance(buffer_, peakIndex_) < kNoContrastVariance) {
                Settle(kStatusNoContrast);
                return;
            }
            // The values had contrast, so the best recorded position is taken although no peak was
            // passed.
            if (MoveTo(peakPosition_) < 0) return;
            Settle(StatusByPosition());
            return;
        }
        if (atMargin) {
            // Just turned at the margin: sweep again from here.
            RestartBuffer();
            endStopHit_ = false;
        } else if (buffer_.size() >= 2 && buffer_.size() % 2 == 0) {
            FollowLevel();
        }
        const int moved = MoveBy(step_);
        if (moved < 0) return;
        endStopHit_ = moved == 1;
        // Cleared after the move, so the next pass tests the margin again.
        justReversed_ = false;
        if (!RecordFocusStep()) return;
        if (PeakPassed()) MoveBackToPeak();
    }
    switch (phase_.load()) {
        case kPhaseBackAtPeak:
            Settle(kStatusFocused);
            break;
        case kPhaseWindowMoved:
            SetStatus(kStatusWindowMoved);
            // The watch then waits for the new window instead of comparing with a reference, which
            // is not renewed here.
            watch_ = kWatchWindow;
            break;
        case kPhaseBufferFull:
            if (MoveTo(peakPosition_) < 0) return;
            Settle(StatusByPosition());
            break;
        default:
            // After an end peak or a return to the buffer's best the lens is already in place, so
            // only the status remains to be chosen.
            Settle(StatusByPosition());
            break;
    }
}

// Every second sample: the mean of the last two against the running level.
// A clear fall while no value of this sweep has beaten its first means the
// search heads away from the peak: it turns round (twice at most) and starts
// the buffer again. A fall after a rise lies beyond a peak, which the
// five-sample test or the margin then takes.
void LensControl::FollowLevel() {
    const size_t n = buffer_.size();
    const double mean = (buffer_[n - 1] + buffer_[n - 2]) / 2.0;
    // With a level of 1000 the mean must drop below 899.9. Smaller falls lower the level itself,
    // while a clear fall leaves it as it was.
    if (haveLevel_ && mean < level_ - (kLevelAbsolute + kLevelRelative * level_)) {
        if (peakIndex_ == 0 && reversals_ < kLevelReversals) {
            Reverse();
            ++reversals_;
            RestartBuffer();
        }
        return;
    }
    level_ = mean;
    haveLevel_ = true;
}

bool LensControl::RecordFocusStep() {
    if (!MeasureNow()) return false;
    // The oldest sample moves to the back and is overwritten, which keeps the history in time
    // order, oldest first.
    std::rotate(history_.begin(), history_.begin() + 1, history_.end());
    history_.back() = {direction_, info_.curpos, measure_.value};
    if (historyCount_ < static_cast<int>(history_.size())) ++historyCount_;
    if (buffer_.size() >= kBufferValues) return true;
    buffer_.push_back(measure_.value);
    // The first value is always taken, even at zero or below. Later an equal value does not
    // replace the peak, so the earliest position stays.
    if (buffer_.size() == 1 || measure_.value > peakValue_) {
        peakValue_ = measure_.value;
        peakIndex_ = buffer_.size() - 1;
        peakPosition_ = info_.curpos;
    }
    if (buffer_.size() < kBufferValues) {
        // The step never exceeds the distance left: 15 steps before the end it is at most 15.
        step_ =
            std::min(FineStepFor(info_.lensid, info_.curpos, fNumber_, steps_), DistanceToEnd());
    } else {
        // The value that fills the buffer ends the sweep, and FineSearch then returns to the best
        // position.
        phase_ = kPhaseBufferFull;
        step_ = std::abs(peakPosition_ - info_.curpos);
    }
    return true;
}

// The last five samples went one way and the middle one is above the others.
bool LensControl::PeakPassed() const {
    if (historyCount_ < static_cast<int>(history_.size()) || history_[0].value <= 0) return false;
    const int direction = history_[0].direction;
    for (size_t i = 1; i < history_.size(); ++i) {
        if (history_[i].direction != direction) return false;
        // Multiplying by the direction makes progress positive both ways: from 500 to 480 at
        // direction -1 gives 20. A lens that stood still breaks the run.
        if ((history_[i].position - history_[i - 1].position) * direction <= 0) return false;
    }
    const double middle = history_[2].value;
    // The values 700, 800, 900, 850, 820 pass; a second 900 would not, as a plateau has no single
    // peak.
    for (size_t i = 0; i < history_.size(); ++i)
        if (i != 2 && history_[i].value >= middle) return false;
    return true;
}

void LensControl::MoveBackToPeak() {
    const Sample& middle = history_[2];
    // The peak just passed may be lower than an earlier one of this sweep. The lens then goes to
    // the earlier one, and its status is chosen by position.
    const bool atBufferPeak = middle.value >= peakValue_;
    phase_ = atBufferPeak ? kPhaseBackAtPeak : kPhaseEndPeak;
    const int32_t target = atBufferPeak ? middle.position : peakPosition_;
    step_ = std::abs(target - info_.curpos);
    MoveTo(target);
}

// Publishes the status first, then measures until the sample count holds still, so that the
// reference comes from a lens at rest. A change of mode cancels and leaves the old reference.
void LensControl::Settle(uint32_t status) {
    SetStatus(status);
    for (int i = 0; i < kSettleMeasures; ++i) {
        timing_.SleepMs(kSettleMs);
        if (mode_ != searchMode_) {
            SetStatus(kStatusCancelled);
            return;
        }
        if (!WaitFocusMeasure()) break;
        const uint32_t change = measure_.count > previousCount_ ? measure_.count - previousCount_
                                                                : previousCount_ - measure_.count;
        // The first measure never ends the loop, because its change may still come from the last
        // move.
        if (i > 0 && change < kSettledCountChange) break;
    }
    reference_ = measure_.value;
    referenceCount_ = measure_.count;
    watch_ = kWatchSettled;
}

// Uses the same margin comparisons as SetUpFineSearch.
uint32_t LensControl::StatusByPosition() const {
    if (info_.curpos <= nearMargin_) return kStatusFocusedNear;
    if (info_.curpos > farMargin_) return kStatusFocusedFar;
    return kStatusFocused;
}

int LensControl::MoveBy(int32_t steps) {
    const int moved = MoveFocus(false, steps);
    if (moved < 0) lost_ = true;
    return moved;
}

int LensControl::MoveTo(int32_t position) {
    // The direction stays changed for later MoveBy calls. At the target already, it becomes 1 and
    // the move is zero steps.
    direction_ = position >= info_.curpos ? 1 : -1;
    return MoveBy(std::abs(position - info_.curpos));
}

void LensControl::Reverse() {
    direction_ = -direction_;
    justReversed_ = true;
}

void LensControl::RestartBuffer() {
    buffer_.clear();
    peakValue_ = 0;
    peakIndex_ = 0;
    // Until a sample is recorded, a move to the peak goes to where the buffer was restarted.
    peakPosition_ = info_.curpos;
    // The next FollowLevel then only sets a new level and cannot turn the search.
    haveLevel_ = false;
}

int32_t LensControl::DistanceToEnd() const {
    // Past a limit the distance is zero, not negative.
    return std::max(0, direction_ > 0 ? farLimit_ - info_.curpos : info_.curpos - nearLimit_);
}

}  // namespace vandrel::lens
