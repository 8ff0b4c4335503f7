#pragma once
// The lens and auto-focus controller of a camera that drives an electronic
// lens: its own thread initialises the lens, follows the host's aperture and
// focus-position requests, and runs a contrast search once or continuously.
//
// Threads: the host sets the mode, the requests and the focus window; the
// event thread hands in the lens's move reports; the grab thread hands in
// each frame's focus measure; the lens thread reads them all. Every value
// crossing threads is an atomic or guarded by the lock beside it.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "control/lens/aperture_list.h"
#include "control/lens/focus_rules.h"
#include "control/lens/lens_link.h"
#include "vandrelcam.h"

namespace vandrel::lens {

// Modes and requested states of the host (5: nothing asked yet).
enum LensMode : uint32_t {
    kModeInit = 0,
    kModeTrack = 1,
    kModeOnce = 2,
    kModeContinuous = 3,
    kModeSettled = 4,
    kModeNone = 5,
};

// Auto-focus status values of get_AFState.
enum AfStatus : uint32_t {
    kStatusIdle = 0,
    kStatusFocused = 1,
    kStatusNoContrast = 2,
    kStatusFocusedNear = 3,
    kStatusFocusedFar = 4,
    kStatusWindowMoved = 5,
    kStatusSecondPhase = 6,
    kStatusCancelled = 7,
    kStatusSearching = 8,
};

// Focus-window states.
enum WindowState : int {
    kWindowSet = 0,
    kWindowCleared = 1,
    kWindowUnchanged = 2,
};

// The margins keep the search this far inside the end stops.
constexpr int32_t kLimitMargin = 40;

// How long the lens thread waits for what other threads hand in.
struct LensWaits {
    uint32_t moveReportMs = 3000;
    uint32_t focusMeasureMs = 5000;
};

class LensControl {
  public:
    LensControl(LensLink& link, LensTiming& timing, LensNameOf nameOf, LensWaits waits = {});
    ~LensControl();  // ends and joins the thread
    LensControl(const LensControl&) = delete;
    LensControl& operator=(const LensControl&) = delete;

    void Start();

    // ---- Host ----
    void SetMode(uint32_t mode);
    OrvixcamAFState State() const;
    void SetAperture(uint8_t index) { reqAperture_ = index; }
    void SetFocusPosition(int32_t position) { reqFocusPos_ = position; }
    void SetFocusWindow() { windowState_ = kWindowSet; }
    void SetAutomaticWindow() { windowState_ = kWindowCleared; }
    OrvixcamLensInfo Info() const;

    // ---- Event and grab threads ----
    void PutMoveReport(const uint8_t* record, size_t length);
    void PutFocusMeasure(uint32_t count, uint32_t sequence, double value);

  private:
    struct Measure {
        double value = 0;
        uint32_t count = 0;
    };
    struct Sample {
        int direction;
        int32_t position;
        double value;
    };
    struct MoveResult {
        bool reported = false;  // false: no report within the wait
        bool busy = false;
        bool endStop = false;
    };
    enum class Climb { kPeak, kEnded, kStill, kInterrupted };
    // Scan phases.
    enum : int {
        kPhaseFine = 0,
        kPhaseBackAtPeak = 1,
        kPhaseWindowMoved = 3,
        kPhaseEndPeak = 4,
        kPhaseBufferFull = 5,
    };
    // Watch sub-states of continuous focus.
    enum : int {
        kWatchSettled = 1,
        kWatchStill = 2,
        kWatchValue = 4,
        kWatchWindow = 5,
        kWatchZoom = 6,
    };

    // Thread and state machine (lens_control.cpp).
    void thread_lens();
    void RunRequested();
    bool Claim(uint32_t from, uint32_t to);
    // The search saw the motor stand still: back to following the host.
    void FallBackToTracking(uint32_t searchMode);
    bool Running() const { return running_.load(); }

    // Commands (lens_commands.cpp).
    HRESULT Write(uint16_t code, uint16_t value);
    uint16_t Read(uint16_t code, uint16_t fallback = 0);
    void WaitLensStatus();
    void WriteAndWait(uint16_t code, uint16_t value);
    void ReadApertureRange();
    void ReadPosition();
    void ReadDistances();
    void ReadFocalLength();
    void ReadSwitch();
    void OpenAperture();
    void CloseAperture();
    MoveResult WaitMoveReport();
    int MoveFocus(bool toEnd, int32_t steps);
    bool WaitFocusMeasure();
    void DropMeasuresSoFar();

    // Initialisation, apertures and tracking (lens_init.cpp).
    void LensInit();
    int32_t DriveToEnd(bool towardsFar);
    void BuildApertureList();
    void TrackRequests();
    void ApplyRequestedAperture();

    // The search (focus_search.cpp).
    void AutoFocusScan();
    bool MeasureNow();
    bool SamePositionAgain();
    Climb ClimbCoarse();
    bool ClimbWasFlat() const;
    void ReturnToBest();
    void SetUpFineSearch();
    void FineSearch();
    void FollowLevel();
    bool RecordFocusStep();
    bool PeakPassed() const;
    void MoveBackToPeak();
    void Settle(uint32_t status);
    uint32_t StatusByPosition() const;
    int MoveBy(int32_t steps);
    int MoveTo(int32_t position);
    void Reverse();
    void RestartBuffer();
    int32_t DistanceToEnd() const;

    // Continuous focus (continuous_focus.cpp).
    void WatchScene();
    // Asks the state machine for another continuous search.
    void SearchAgain();

    void SetStatus(uint32_t status) { status_ = status; }
    template <class Change>
    void UpdateInfo(Change change) {
        std::lock_guard<std::mutex> lock(infoMutex_);
        change(info_);
    }

    LensLink& link_;
    LensTiming& timing_;
    LensNameOf nameOf_;
    LensWaits waits_;
    std::thread thread_;

    // Written by the host, read by the lens thread.
    std::atomic<bool> running_{true};
    std::atomic<uint32_t> mode_{kModeNone};
    std::atomic<uint32_t> requested_{kModeNone};
    std::atomic<uint8_t> reqAperture_{0};
    std::atomic<int32_t> reqFocusPos_{0};
    std::atomic<int> windowState_{kWindowUnchanged};
    // Cleared by a mode request: the scan phase and the step counters.
    std::atomic<int> phase_{0};
    std::atomic<int> samePosition_{0};
    std::atomic<int> historyCount_{0};
    // Written by the lens thread, read by the host.
    std::atomic<uint32_t> status_{kStatusIdle};
    std::atomic<bool> tracking_{false};

    // The move report, written by the event thread.
    std::mutex reportMutex_;
    std::array<uint8_t, 6> report_{};
    // The focus measure, written by the grab thread.
    std::mutex measureMutex_;
    Measure published_;
    uint32_t publishedSequence_ = 0;
    uint64_t publications_ = 0;

    // The lens record; the lens thread is its only writer, under the lock.
    mutable std::mutex infoMutex_;
    OrvixcamLensInfo info_{};

    // The lens thread's own state.
    uint64_t taken_ = 0;  // publications taken so far
    Measure measure_;     // the last taken
    uint32_t previousCount_ = 0;
    int32_t nearLimit_ = 0, farLimit_ = 0, nearMargin_ = 40, farMargin_ = -40;
    int direction_ = 1;  // 1: towards the far end
    int32_t lastPosition_ = 0;
    int32_t step_ = 20;
    StepSet steps_{20, 60, 150};
    int32_t coarseMaximum_ = 0;
    std::array<Sample, 5> history_{};
    std::vector<double> buffer_;
    double peakValue_ = 0;
    size_t peakIndex_ = 0;
    int32_t peakPosition_ = 0;
    double best_ = 0;
    int32_t bestPosition_ = 0;
    uint32_t searchMode_ = kModeNone;
    std::vector<double> climbValues_;
    bool lost_ = false;  // the lens or the stream stopped answering
    double level_ = 0;
    bool haveLevel_ = false;
    bool endStopHit_ = false;
    bool justReversed_ = false;
    int reversals_ = 0;
    double fNumber_ = 1.0;
    double reference_ = 0;
    uint32_t referenceCount_ = 0;
    int watch_ = 0;
    ApertureList apertures_;
    bool aperturesReady_ = false;
    uint8_t listMinimum_ = 0;
    int16_t lastFocalLength_ = 0;
};

}  // namespace vandrel::lens
