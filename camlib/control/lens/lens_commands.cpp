// The controller's exchanges with the lens: writes and reads of command
// codes, the status wait after a write, the queries that read a group of
// values back, focus moves and the waits for a move report and for a focus
// measure. Both waits give up after a time-out, so a lens that never reports
// or a stream that stopped cannot hold the thread until close.
#include <algorithm>

#include "base/log.h"
#include "control/lens/lens_codes.h"
#include "control/lens/lens_control.h"

namespace vandrel::lens {
namespace {

constexpr int kStatusPolls = 5;
constexpr uint32_t kPollMs = 1;
constexpr uint32_t kMoveSettleMs = 5;

int16_t BigEndian16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

uint16_t Signed16(int32_t value) {
    return static_cast<uint16_t>(
        static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)));
}

}  // namespace

HRESULT LensControl::Write(uint16_t code, uint16_t value) {
    const HRESULT hr = link_.Write(code, value);
    if (hr < 0)
        VLOG_ERROR("%s: write 0x%04hx = 0x%04hx, hr = 0x%08x", "thread_lens", code, value,
                   static_cast<unsigned>(hr));
    return hr;
}

uint16_t LensControl::Read(uint16_t code, uint16_t fallback) {
    uint16_t value = 0;
    const HRESULT hr = link_.Read(code, &value);
    if (hr >= 0) return value;
    VLOG_ERROR("%s: read 0x%04hx, hr = 0x%08x", "thread_lens", code, static_cast<unsigned>(hr));
    return fallback;
}

void LensControl::WaitLensStatus() {
    if (Read(kStatus) != 0) return;
    for (int i = 0; i < kStatusPolls; ++i) {
        timing_.SleepMs(kPollMs);
        if (Read(kStatus) == kStatusReady) return;
    }
}

void LensControl::WriteAndWait(uint16_t code, uint16_t value) {
    Write(code, value);
    WaitLensStatus();
}

void LensControl::ReadApertureRange() {
    WriteAndWait(kQueryApertureRange, kQueryApertureRangeValue);
    const auto minimum = static_cast<uint8_t>(Read(kMinAperture, info_.minaperture));
    const auto maximum = static_cast<uint8_t>(Read(kMaxAperture, info_.maxaperture));
    UpdateInfo([&](OrvixcamLensInfo& i) {
        i.minaperture = minimum;
        i.maxaperture = maximum;
    });
}

void LensControl::ReadPosition() {
    WriteAndWait(kQueryPosition, kQueryPositionValue);
    const auto position =
        static_cast<int16_t>(Read(kPosition, static_cast<uint16_t>(info_.curpos)));
    UpdateInfo([&](OrvixcamLensInfo& i) { i.curpos = position; });
}

void LensControl::ReadDistances() {
    WriteAndWait(kQueryDistances, kQueryDistancesValue);
    const uint16_t first = Read(kDistance1, info_.distance1);
    const uint16_t second = Read(kDistance2, info_.distance2);
    UpdateInfo([&](OrvixcamLensInfo& i) {
        i.distance1 = first;
        i.distance2 = second;
    });
}

void LensControl::ReadFocalLength() {
    WriteAndWait(kQueryFocalLength, kQueryFocalLengthValue);
    const auto focal =
        static_cast<int16_t>(Read(kFocalLength, static_cast<uint16_t>(info_.focallength)));
    UpdateInfo([&](OrvixcamLensInfo& i) { i.focallength = focal; });
}

void LensControl::ReadSwitch() {
    WriteAndWait(kQuerySwitch, kQuerySwitchValue);
    const auto sw = static_cast<uint8_t>(Read(kSwitch, info_.afmf) & kSwitchAutoFocus);
    UpdateInfo([&](OrvixcamLensInfo& i) { i.afmf = sw; });
}

void LensControl::OpenAperture() {
    WriteAndWait(kApertureOpen, kApertureOpenValue);
    UpdateInfo([](OrvixcamLensInfo& i) { i.curaperture = i.minaperture; });
}

void LensControl::CloseAperture() {
    WriteAndWait(kApertureClose, kApertureCloseValue);
    UpdateInfo([](OrvixcamLensInfo& i) { i.curaperture = i.maxaperture; });
}

LensControl::MoveResult LensControl::WaitMoveReport() {
    const uint32_t start = timing_.NowMs();
    while (Running()) {
        {
            std::lock_guard<std::mutex> lock(reportMutex_);
            if (report_[1] == kMoveFinished) {
                const int16_t position = BigEndian16(&report_[2]);
                const uint8_t flags = report_[4];
                report_[1] = 0;
                report_[4] = 0;
                UpdateInfo([&](OrvixcamLensInfo& i) { i.curpos = position; });
                DropMeasuresSoFar();
                return {true, (flags & kFlagBusy) != 0, (flags & kFlagEndStop) != 0};
            }
        }
        if (timing_.NowMs() - start >= waits_.moveReportMs) {
            VLOG_ERROR("%s: no move report in %u ms", "thread_lens", waits_.moveReportMs);
            return {};
        }
        timing_.SleepMs(kPollMs);
    }
    return {};
}

// Returns 0 after a move, 1 when it ended at an end stop (which then becomes
// the limit on that side) and -1 when the lens did not report.
int LensControl::MoveFocus(bool toEnd, int32_t steps) {
    const bool towardsFar = direction_ > 0;
    if (toEnd)
        Write(towardsFar ? kDriveFar : kDriveNear, towardsFar ? kDriveFarValue : kDriveNearValue);
    else
        Write(kMoveSteps, Signed16(towardsFar ? steps : -steps));
    timing_.SleepMs(kMoveSettleMs);
    const MoveResult move = WaitMoveReport();
    if (!move.reported) return -1;
    if (!move.endStop) return 0;
    ReadPosition();
    const int32_t position = info_.curpos;
    if (towardsFar && position > farLimit_ / 2)
        farLimit_ = position;
    else
        nearLimit_ = position;
    nearMargin_ = nearLimit_ + kLimitMargin;
    farMargin_ = farLimit_ - kLimitMargin;
    return 1;
}

// Frames exposed while the motor ran show neither the old position nor the
// new one: the next measure taken is one published after the move ended.
void LensControl::DropMeasuresSoFar() {
    std::lock_guard<std::mutex> lock(measureMutex_);
    taken_ = publications_;
}

bool LensControl::WaitFocusMeasure() {
    const uint32_t start = timing_.NowMs();
    while (Running()) {
        {
            std::lock_guard<std::mutex> lock(measureMutex_);
            if (publications_ != taken_) {
                taken_ = publications_;
                previousCount_ = measure_.count;
                measure_ = published_;
                return true;
            }
        }
        if (timing_.NowMs() - start >= waits_.focusMeasureMs) {
            VLOG_ERROR("%s: no focus measure in %u ms", "thread_lens", waits_.focusMeasureMs);
            return false;
        }
        timing_.SleepMs(kPollMs);
    }
    return false;
}

}  // namespace vandrel::lens
