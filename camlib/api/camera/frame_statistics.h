#pragma once
// Frame statistics of a camera (grabbed and delivered frames over a window of
// recent samples) and the FRAMERATE limiter. Both live under one mutex, the
// statistics mutex, which the grab and pipeline threads and the caller share.
#include <array>
#include <cstdint>
#include <mutex>

#include "vandrelcam.h"

namespace vandrel {

// Counters and a ring of up to 20 samples taken at least 200 ms apart, so the
// window spans about the last four seconds.
class CFrameCount {
  public:
    static constexpr size_t kSampleCapacity = 20;
    static constexpr uint32_t kSampleSpacingMs = 200;

    // Clears both counters, the start time and the samples (each start).
    void ResetStatistics();
    // One frame queued for the pipeline (grab side), at `now` ms.
    void CountGrabbed(uint32_t now);
    // One frame delivered to the caller (pipeline side), at `now` ms.
    void CountDelivered(uint32_t now);

    // All three null: 0x80004003. Otherwise 0; null outputs are skipped.
    HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) const;
    // As get_FrameRate, with the delivered frames of the window and in all; 0.
    HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                           uint32_t* delivered, uint32_t* totalDelivered) const;
    // get_FrameStats as read at `now` ms.
    HRESULT FrameStatsAt(uint32_t now, uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                         uint32_t* delivered, uint32_t* totalDelivered) const;

  protected:
    struct Sample {
        uint32_t time;
        uint32_t grabbed;
        uint32_t delivered;
    };
    // The caller holds statsMutex_.
    void TakeSampleLocked(uint32_t now);
    void CountDeliveredLocked(uint32_t now);
    const Sample* OldestSampleLocked() const;

    mutable std::mutex statsMutex_;

  private:
    uint32_t startTime_ = 0;  // 0 = not yet set
    uint32_t grabbed_ = 0;
    uint32_t delivered_ = 0;
    std::array<Sample, kSampleCapacity> samples_{};
    size_t firstSample_ = 0;  // index of the oldest sample
    size_t sampleCount_ = 0;
};

// The FRAMERATE limiter: at most L video frames per second reach the caller.
// It is time based: a frame passes when the clock has reached the time the
// next frame is due, and the due time then moves on by 1/L s. Frames that
// arrive after a gap of more than one period start a new schedule, so a slow
// source is never held back to make up for the gap.
class CFrameRate : public CFrameCount {
  public:
    static constexpr int32_t kMaxLimit = 63;

    // 0 (no limit) to 63 frames per second, else 0x80070057; 0 on success.
    // Every call starts a new schedule: the next frame passes.
    HRESULT SetFrameRateLimit(int32_t limit);
    int32_t FrameRateLimit() const;
    // While non-zero the limiter lets every frame pass.
    void put_LimiterBypass(uint32_t value);
    uint32_t LimiterBypass() const;

    // Whether a video frame at `now` ms may be delivered (locks).
    bool LimiterPasses(uint32_t now);
    // Push delivery: the limiter (when `limited`) and, when the frame passes,
    // the delivered count and its sample, in one hold of the mutex.
    bool AdmitDelivery(uint32_t now, bool limited);

  private:
    // The caller holds statsMutex_.
    bool LimiterPassesLocked(uint32_t now);

    uint32_t bypass_ = 0;
    uint32_t limit_ = 0;  // frames per second, 0 = off
    // Time in units of 1/limit ms since the schedule began, so one period is
    // exactly 1000 units for every limit.
    bool scheduled_ = false;
    uint32_t lastMs_ = 0;
    uint64_t now_ = 0;
    uint64_t due_ = 0;
};

}  // namespace vandrel
