/*
 * Counts grabbed and delivered frames and decides by a time schedule whether a video frame may go
 * out. Counting a frame can also store a snapshot of both counters in a ring, and the window
 * figures are the present counters minus the oldest snapshot. The limiter shares the base class's
 * mutex, so a frame can be admitted and counted in one hold. Methods ending in Locked need that
 * mutex held already, and it is not recursive.
 */
#include "api/camera/frame_statistics.h"

#include "base/clock.h"

namespace vandrel {

// ---- CFrameCount ----

void CFrameCount::ResetStatistics() {
    std::lock_guard<std::mutex> lock(statsMutex_);
    startTime_ = 0;
    grabbed_ = 0;
    delivered_ = 0;
    firstSample_ = 0;
    // A zero count is enough to discard the samples; their old contents are never read.
    sampleCount_ = 0;
}

void CFrameCount::TakeSampleLocked(uint32_t now) {
    if (sampleCount_ == 0) {
        firstSample_ = 0;
        samples_[0] = {now, grabbed_, delivered_};
        sampleCount_ = 1;
        return;
    }
    // With the oldest at index 5 and 20 samples, the newest is at (5 + 20 - 1) % 20 = 4.
    const Sample& newest = samples_[(firstSample_ + sampleCount_ - 1) % kSampleCapacity];
    // The unsigned difference stays correct when the millisecond clock wraps.
    if (now - newest.time < kSampleSpacingMs) return;
    if (sampleCount_ < kSampleCapacity) {
        samples_[(firstSample_ + sampleCount_) % kSampleCapacity] = {now, grabbed_, delivered_};
        ++sampleCount_;
    } else {
        // The ring is full, so the oldest slot takes the newest sample and the next slot becomes
        // the oldest: after writing slot 5, the window starts at 6.
        samples_[firstSample_] = {now, grabbed_, delivered_};
        firstSample_ = (firstSample_ + 1) % kSampleCapacity;
    }
}

const CFrameCount::Sample* CFrameCount::OldestSampleLocked() const {
    return sampleCount_ ? &samples_[firstSample_] : nullptr;
}

void CFrameCount::CountGrabbed(uint32_t now) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    if (startTime_ == 0) startTime_ = now;
    ++grabbed_;
    TakeSampleLocked(now);
}

void CFrameCount::CountDeliveredLocked(uint32_t now) {
    if (startTime_ == 0) startTime_ = now;
    ++delivered_;
    TakeSampleLocked(now);
}

void CFrameCount::CountDelivered(uint32_t now) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    CountDeliveredLocked(now);
}

HRESULT CFrameCount::get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                                    uint32_t* delivered, uint32_t* totalDelivered) const {
    return FrameStatsAt(ClockGetTime(), frames, ms, totalGrabbed, delivered, totalDelivered);
}

HRESULT CFrameCount::FrameStatsAt(uint32_t now, uint32_t* frames, uint32_t* ms,
                                  uint32_t* totalGrabbed, uint32_t* delivered,
                                  uint32_t* totalDelivered) const {
    std::lock_guard<std::mutex> lock(statsMutex_);
    const Sample* oldest = OldestSampleLocked();
    // Samples are taken after counting, so the frame that made the oldest one is excluded. Frames
    // at 1000 and 1100 ms, read at 1100, give 1 frame in 100 ms.
    if (frames) *frames = oldest ? grabbed_ - oldest->grabbed : grabbed_;
    if (ms) *ms = now - (oldest ? oldest->time : startTime_);
    if (totalGrabbed) *totalGrabbed = grabbed_;
    if (delivered) *delivered = oldest ? delivered_ - oldest->delivered : delivered_;
    if (totalDelivered) *totalDelivered = delivered_;
    return S_OK;
}

HRESULT CFrameCount::get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) const {
    if (!frames && !ms && !total) return E_POINTER;
    return FrameStatsAt(ClockGetTime(), frames, ms, total, nullptr, nullptr);
}

// ---- CFrameRate ----

namespace {
constexpr uint64_t kPeriodUnits = 1000;  // one frame period in units of 1/limit ms
}

HRESULT CFrameRate::SetFrameRateLimit(int32_t limit) {
    if (limit < 0 || limit > kMaxLimit) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(statsMutex_);
    limit_ = static_cast<uint32_t>(limit);
    // now_ and due_ are in units that depend on the limit, so a schedule cannot carry on under a
    // new one.
    scheduled_ = false;
    return S_OK;
}

int32_t CFrameRate::FrameRateLimit() const {
    std::lock_guard<std::mutex> lock(statsMutex_);
    return static_cast<int32_t>(limit_);
}

void CFrameRate::put_LimiterBypass(uint32_t value) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    bypass_ = value;
}

uint32_t CFrameRate::LimiterBypass() const {
    std::lock_guard<std::mutex> lock(statsMutex_);
    return bypass_;
}

bool CFrameRate::LimiterPassesLocked(uint32_t now) {
    // The schedule stands still during a bypass. The first limited frame afterwards adds the whole
    // gap, and a long gap restarts the schedule below.
    if (bypass_ != 0 || limit_ == 0) return true;
    if (!scheduled_) {
        scheduled_ = true;
        lastMs_ = now;
        now_ = 0;
        due_ = kPeriodUnits;
        return true;
    }
    // Unsigned difference: correct across the wrap of the millisecond clock.
    now_ += uint64_t{now - lastMs_} * limit_;
    // Updated for refused frames too, so no elapsed time is added twice.
    lastMs_ = now;
    // At limit 30 with a frame every 10 ms, each adds 300 units. After the frame at 0 ms, those at
    // 40 (1200), 70 (2100) and 100 ms (3000) pass, against due values of 1000, 2000 and 3000.
    if (now_ < due_) return false;
    // Advancing from the due time rather than from now_ keeps small delays from adding up and
    // lowering the rate.
    due_ += kPeriodUnits;
    // More than a period late: the source was slower than the limit; the
    // schedule restarts from this frame instead of letting a burst through.
    if (due_ <= now_) due_ = now_ + kPeriodUnits;
    return true;
}

// A passing call moves the schedule on, so ask once per frame.
bool CFrameRate::LimiterPasses(uint32_t now) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    return LimiterPassesLocked(now);
}

bool CFrameRate::AdmitDelivery(uint32_t now, bool limited) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    // An unlimited frame leaves the schedule untouched, and a refused frame is not counted as
    // delivered.
    if (limited && !LimiterPassesLocked(now)) return false;
    CountDeliveredLocked(now);
    return true;
}

}  // namespace vandrel
