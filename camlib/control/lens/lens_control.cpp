// The controller's life, what other threads hand it, and the state machine
// its thread runs every 100 ms.
#include "control/lens/lens_control.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"

namespace vandrel::lens {
namespace {

constexpr uint32_t kStatePollMs = 100;
constexpr size_t kBufferValues = 500;

}  // namespace

LensControl::LensControl(LensLink& link, LensTiming& timing, LensNameOf nameOf, LensWaits waits)
    : link_(link), timing_(timing), nameOf_(nameOf), waits_(waits) {
    buffer_.reserve(kBufferValues);
}

LensControl::~LensControl() {
    // Clearing the flag ends the loops that poll Running(), among them the move and measure waits,
    // so the join need not sit out their time-outs.
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void LensControl::Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { thread_lens(); });
}

void LensControl::SetMode(uint32_t mode) {
    // mode_ is stored before requested_, so a thread that picks up the new request already finds
    // the mode its loops test to decide whether to go on.
    mode_ = mode;
    requested_ = mode;
    phase_ = 0;
    samePosition_ = 0;
    historyCount_ = 0;
}

OrvixcamAFState LensControl::State() const {
    OrvixcamAFState state{};
    state.mode = mode_.load();
    state.status = status_.load();
    state.flags[0] = tracking_.load() ? 1 : 0;
    return state;
}

OrvixcamLensInfo LensControl::Info() const {
    OrvixcamLensInfo info;
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        info = info_;
    }
    info.reqaperture = reqAperture_.load();
    info.reqfocuspos = reqFocusPos_.load();
    return info;
}

// Keeps only the latest record, cut to the array's size. WaitMoveReport polls the status byte and
// zeroes it to consume the report: bytes 03 03 01 2c 10 give position 300 with the end stop
// reached.
void LensControl::PutMoveReport(const uint8_t* record, size_t length) {
    std::lock_guard<std::mutex> lock(reportMutex_);
    std::memcpy(report_.data(), record, std::min(length, report_.size()));
}

void LensControl::PutFocusMeasure(uint32_t count, uint32_t sequence, double value) {
    std::lock_guard<std::mutex> lock(measureMutex_);
    published_ = {value, count};
    publishedSequence_ = sequence;
    // The counter, not the value, tells WaitFocusMeasure that something new arrived, so two equal
    // measures in a row still count as two.
    ++publications_;
}

void LensControl::thread_lens() {
    VLOG_DEBUG("%s: <--", "thread_lens");
    while (Running()) {
        RunRequested();
        if (Running()) timing_.SleepMs(kStatePollMs);
    }
    VLOG_DEBUG("%s: -->", "thread_lens");
}

// A request the host changes meanwhile is not overwritten: each state is
// claimed from the value that was read.
bool LensControl::Claim(uint32_t from, uint32_t to) {
    return requested_.compare_exchange_strong(from, to);
}

void LensControl::RunRequested() {
    const uint32_t requested = requested_.load();
    switch (requested) {
        case kModeInit:
            // Claimed before the work, so a mode set while LensInit runs stays in requested_ for a
            // later pass. Without one, the next pass finds kModeSettled and goes on to tracking.
            if (!Claim(requested, kModeSettled)) return;
            LensInit();
            break;
        case kModeTrack:
            // Tracking is not claimed: requested_ keeps its value, and the call returns once mode_
            // changes or the thread is told to stop.
            TrackRequests();
            break;
        case kModeOnce:
            if (!Claim(requested, kModeSettled)) return;
            AutoFocusScan();
            // A moved window restarts the search once a window is set again.
            while (Running() && status_ == kStatusWindowMoved && mode_ == kModeOnce) {
                if (windowState_ == kWindowSet) {
                    AutoFocusScan();
                    continue;
                }
                timing_.SleepMs(kStatePollMs);
            }
            reqFocusPos_ = info_.curpos;
            break;
        case kModeContinuous:
            if (!Claim(requested, kModeSettled)) return;
            AutoFocusScan();
            if (status_ != kStatusCancelled) WatchScene();
            break;
        case kModeSettled:
            if (Claim(requested, kModeTrack)) mode_ = kModeTrack;
            break;
        default:
            break;
    }
}

void LensControl::FallBackToTracking(uint32_t searchMode) {
    // Both exchanges are conditional, so a mode the host set during the search stands. The local
    // is needed because a failed exchange writes the value it found into its first argument.
    uint32_t expected = kModeSettled;
    requested_.compare_exchange_strong(expected, kModeTrack);
    mode_.compare_exchange_strong(searchMode, kModeTrack);
}

}  // namespace vandrel::lens
