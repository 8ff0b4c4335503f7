// Continuous focus: after a search the lens thread watches the focus measure
// and the focal length every 200 ms and searches again when the scene, the
// focus window or the zoom has changed and then held still.
#include <cstdlib>

#include "control/lens/lens_control.h"

namespace vandrel::lens {
namespace {

constexpr uint32_t kWatchMs = 200;
constexpr uint32_t kZoomPauseMs = 80;
// A check counts as moved above 800 from the reference, but as still only below 200 from the
// previous check.
constexpr uint32_t kCountMoved = 800;
constexpr uint32_t kCountStill = 200;
constexpr double kValueStill = 50.0;
constexpr int kMovedChecks = 2;
// Checks must follow each other without a break, so six of them take at least 1.2 seconds.
constexpr int kStillChecks = 6;
constexpr int kZoomChecks = 3;

// Subtracts the smaller from the larger, since an unsigned difference would wrap below zero.
uint32_t Difference(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

void LensControl::SearchAgain() {
    uint32_t expected = kModeSettled;
    // The exchange succeeds only while the settled mode is requested, so any other request made in
    // the meantime is kept.
    requested_.compare_exchange_strong(expected, kModeContinuous);
}

void LensControl::WatchScene() {
    int16_t focalLength = info_.focallength;
    int countMoved = 0, valueMoved = 0, still = 0, zoomChecks = 0;
    auto enter = [&](int state) {
        watch_ = state;
        // Each state starts its counts from zero, so checks passed in one state never count in
        // another.
        countMoved = valueMoved = still = zoomChecks = 0;
    };
    while (Running() && mode_ == kModeContinuous && status_ != kStatusSearching) {
        timing_.SleepMs(kWatchMs);
        // Copied before the wait below, which replaces measure_.
        const Measure previous = measure_;
        if (!WaitFocusMeasure()) continue;
        ReadFocalLength();
        const bool zoomed = info_.focallength != focalLength;
        if (windowState_ != kWindowUnchanged) {
            if (watch_ != kWatchWindow) enter(kWatchWindow);
            // A window that is set starts the search without still checks, but only in a round
            // where the focal length did not change.
            if (!zoomed && windowState_ == kWindowSet) return SearchAgain();
        }
        if (zoomed) {
            focalLength = info_.focallength;
            enter(kWatchZoom);
            continue;
        }
        const bool valueStill = std::abs(measure_.value - previous.value) < kValueStill;
        switch (watch_) {
            case kWatchSettled:
                countMoved =
                    Difference(measure_.count, referenceCount_) > kCountMoved ? countMoved + 1 : 0;
                valueMoved = FocusValueChanged(reference_, measure_.value) ? valueMoved + 1 : 0;
                // One deviating check is not enough: a check back within the limit resets its
                // counter.
                if (countMoved >= kMovedChecks)
                    enter(kWatchStill);
                else if (valueMoved >= kMovedChecks)
                    enter(kWatchValue);
                break;
            case kWatchStill:
                still = Difference(measure_.count, previous.count) < kCountStill && valueStill
                            ? still + 1
                            : 0;
                if (still >= kStillChecks) return SearchAgain();
                break;
            case kWatchValue:
                still = valueStill ? still + 1 : 0;
                if (still >= kStillChecks) {
                    // The value has calmed down, but it may have returned to the reference, as
                    // after something briefly crossed the scene. Then the lens stays where it is.
                    if (FocusValueChanged(reference_, measure_.value)) return SearchAgain();
                    enter(kWatchSettled);
                }
                break;
            case kWatchZoom:
                timing_.SleepMs(kZoomPauseMs);
                ReadFocalLength();
                if (info_.focallength != focalLength) {
                    focalLength = info_.focallength;
                    zoomChecks = 0;
                } else if (++zoomChecks >= kZoomChecks) {
                    enter(kWatchStill);
                }
                break;
            // kWatchWindow has no case of its own: it waits for the window test above.
            default:
                break;
        }
    }
}

}  // namespace vandrel::lens
