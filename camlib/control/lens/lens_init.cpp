// Initialisation (both end stops, the lens's identity, apertures and optics),
// the f-number list of the attached lens, and the tracking loop that follows
// the host's aperture and focus-position requests.
#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "control/lens/lens_codes.h"
#include "control/lens/lens_control.h"

namespace vandrel::lens {
namespace {

constexpr int kEndStopReports = 5;
constexpr uint32_t kTrackMs = 5;
// Distances below this count as arrived: 5 steps off stays put, 6 steps off moves.
constexpr int32_t kTrackDeadBand = 6;

}  // namespace

// The order matters. The far end is visited first so that the motor rests at the near end when its
// counter restarts, and the aperture range is read before OpenAperture, which records the minimum
// as the current aperture.
void LensControl::LensInit() {
    VLOG_DEBUG("%s: <--", "LensInit");
    for (const LensWrite& w : kInitWrites) WriteAndWait(w.code, w.value);
    timing_.SleepMs(1);
    WriteAndWait(kIdentify, kIdentifyValue);
    const uint16_t id = Read(kLensId);
    const auto valueB = static_cast<int16_t>(Read(kValueB));
    const auto valueA = static_cast<int16_t>(Read(kValueA));
    UpdateInfo([&](OrvixcamLensInfo& i) {
        i.lensid = id;
        i.valueb = valueB;
        i.valuea = valueA;
    });
    timing_.SleepMs(1);
    WriteAndWait(kAdapterMode, kAdapterModeValue);
    timing_.SleepMs(1);

    const int32_t farEnd = DriveToEnd(true);
    const int32_t nearEnd = DriveToEnd(false);
    // The motor counter restarts at the near end.
    WriteAndWait(kRestartNearCounter, kRestartNearValue);
    UpdateInfo([&](OrvixcamLensInfo& i) {
        // Both ends were measured on the old counter, so their difference is the far position on
        // the restarted one: 900 and -300 give 1200.
        i.farpos = static_cast<int16_t>(farEnd - nearEnd);
        i.nearpos = 0;
        i.curpos = 0;
    });
    timing_.SleepMs(1);

    ReadApertureRange();
    OpenAperture();
    timing_.SleepMs(1);
    ReadFocalLength();
    timing_.SleepMs(1);
    ReadDistances();
    timing_.SleepMs(1);
    ReadSwitch();
    timing_.SleepMs(1);
    WriteAndWait(kFinishInit, kFinishInitValue);
    timing_.SleepMs(1);

    BuildApertureList();
    // The lens thread reads info_ without the lock because it is the record's only writer; the
    // lock is for its writes and for readers on other threads.
    nearLimit_ = info_.nearpos;
    farLimit_ = info_.farpos;
    nearMargin_ = nearLimit_ + kLimitMargin;
    farMargin_ = farLimit_ - kLimitMargin;
    reqFocusPos_ = info_.curpos;
    fNumber_ = FNumberOf(info_.curaperture);
    const char* name = nameOf_ ? nameOf_(id) : nullptr;
    UpdateInfo([&](OrvixcamLensInfo& i) { i.lensname = name; });
    VLOG_DEBUG("%s: -->, id = %hu, far = %d", "LensInit", id, farLimit_);
}

// Drives to one end and returns the motor position there. A report with
// neither flag asks for another drive; the end is given up after five
// reports, or when the lens stops reporting.
int32_t LensControl::DriveToEnd(bool towardsFar) {
    direction_ = towardsFar ? 1 : -1;
    const uint16_t code = towardsFar ? kDriveFar : kDriveNear;
    const uint16_t value = towardsFar ? kDriveFarValue : kDriveNearValue;
    Write(code, value);
    Write(code, value);
    for (int report = 1; report <= kEndStopReports; ++report) {
        const MoveResult move = WaitMoveReport();
        if (!move.reported) break;
        // WaitMoveReport has already stored the reported position in curpos, so no extra read is
        // needed.
        if (!move.busy && move.endStop) return info_.curpos;
        // A busy report only leads to another wait. After the last report no drive is sent, since
        // nothing would wait for its answer.
        if (!move.busy && !move.endStop && report < kEndStopReports) Write(code, value);
    }
    VLOG_ERROR("%s: no end stop %s", "LensInit", towardsFar ? "far" : "near");
    return info_.curpos;
}

void LensControl::BuildApertureList() {
    aperturesReady_ = false;
    ReadApertureRange();
    apertures_ = BuildApertures(info_.minaperture, info_.maxaperture);
    // Remembers which minimum the list was built from; TrackRequests rebuilds the list when the
    // lens later reports another one.
    listMinimum_ = info_.minaperture;
    UpdateInfo([&](OrvixcamLensInfo& i) {
        i.fnumbercount = apertures_.Count();
        i.fnumbers = apertures_.texts;
    });
    const int index = apertures_.IndexOf(info_.curaperture);
    // Points the request at the aperture in use, so a new list does not move the blades by itself.
    // A code that is not in the list leaves the request as it was.
    if (index >= 0) reqAperture_ = static_cast<uint8_t>(index);
    if (info_.curaperture < info_.minaperture) {
        OpenAperture();
        reqAperture_ = 0;
    } else if (info_.curaperture > info_.maxaperture) {
        CloseAperture();
        reqAperture_ = static_cast<uint8_t>(apertures_.Count() - 1);
    }
    aperturesReady_ = true;
}

void LensControl::TrackRequests() {
    ReadPosition();
    ReadApertureRange();
    tracking_ = true;
    // Starting from the current position keeps the lens still on entry; only requests made after
    // this point move it.
    reqFocusPos_ = info_.curpos;
    while (Running() && mode_ == kModeTrack) {
        ApplyRequestedAperture();
        // A request beyond an end stop goes as far as the stop.
        int32_t target = reqFocusPos_;
        // std::clamp needs ordered bounds, so without a usable range the request is taken as it
        // is.
        if (farLimit_ > nearLimit_) target = std::clamp(target, nearLimit_, farLimit_);
        const int32_t d = target - info_.curpos;
        if (std::abs(d) < kTrackDeadBand) {
            // With no move to make, the pass refreshes what can change on the lens itself.
            ReadSwitch();
            ReadFocalLength();
            ReadApertureRange();
        } else {
            // MoveFocus takes a distance and gets its sign from direction_: target 500 from
            // position 520 sets -1 and passes 20, which is sent as -20.
            direction_ = d > 0 ? 1 : -1;
            MoveFocus(false, std::abs(d));
        }
        ReadPosition();
        if (aperturesReady_ && info_.minaperture != listMinimum_) BuildApertureList();
        timing_.SleepMs(kTrackMs);
    }
    tracking_ = false;
}

void LensControl::ApplyRequestedAperture() {
    const int count = apertures_.Count();
    const int index = reqAperture_;
    if (!aperturesReady_ || index >= count) return;
    const std::vector<uint8_t>& codes = apertures_.codes;
    const uint8_t current = info_.curaperture;
    if (index == 0) {
        if (current > codes.front()) OpenAperture();
    } else if (index == count - 1) {
        // Here count is at least 2, because index 0 was handled above. With codes ending in 16,
        // 21, a current 16 closes fully, while 21 is left alone.
        if (codes[static_cast<size_t>(count - 2)] >= current) CloseAperture();
    } else if (codes[static_cast<size_t>(index)] != current) {
        // One step command covers -128 to 127. A longer way takes several passes, as curaperture
        // still differs from the wanted code: 0 to 200 goes 127, then 73.
        const int difference = std::clamp(codes[static_cast<size_t>(index)] - current, -128, 127);
        Write(kApertureStep, static_cast<uint16_t>(static_cast<int16_t>(difference)));
        // The new aperture is computed, not read back. The inner max keeps the bounds ordered if
        // the lens reports a maximum below its minimum.
        const int moved = std::clamp(current + difference, int{info_.minaperture},
                                     int{std::max(info_.minaperture, info_.maxaperture)});
        UpdateInfo([&](OrvixcamLensInfo& i) { i.curaperture = static_cast<uint8_t>(moved); });
    }
    fNumber_ = FNumberOf(info_.curaperture);
}

}  // namespace vandrel::lens
