/*
 * Reads one frame by keeping several USB reads queued and handing the finished ones to the frame
 * assembly in submission order. Run fills free slots through Submit, waits for the oldest read,
 * collects it and lets blocks_ judge it; a rejected packet restarts the frame with the reads still
 * queued. A frame that ends early drains its pending reads before returning, so the slots can be
 * used again. The link must be open with its slots allocated, and the running flag is polled
 * throughout.
 */
#include "win/usb_grab_loop.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "base/log.h"

namespace vandrel::win {
namespace {

constexpr DWORD kStopSliceMs = 20;  // how soon a cleared running flag is seen
constexpr DWORD kFinalDrainMs = 5000;
constexpr DWORD kLongWaitMs = 5000;  // longer waits abort the pipe before draining
constexpr DWORD kAfterAbortMs = 20;
constexpr DWORD kAfterResetMs = 30;
constexpr DWORD kAfterErrorResetMs = 50;
// These only mark in the log which step met the error: starting a read, waiting for it or fetching
// its result.
constexpr int kLineSubmit = 2764;
constexpr int kLineWait = 2804;
constexpr int kLineResult = 2837;

// kTimeout means the call's wait time ran out, kFailed that the wait call itself went wrong.
enum class Waited { kDone, kStop, kTimeout, kFailed };

// One call's state: the slots in submission order and how the read ends.
class GrabRun {
  public:
    GrabRun(UsbDeviceLink& link, Events& events, Clock& clock, GrabBlocks& blocks,
            FrameReadContext& ctx, const std::atomic<uint8_t>& running,
            const GrabSettings& settings, GrabCounters& counters)
        : link_(link),
          events_(events),
          clock_(clock),
          blocks_(blocks),
          ctx_(ctx),
          running_(running),
          settings_(settings),
          counters_(counters) {}

    int32_t Run();

  private:
    bool Submit();
    int32_t TransferError(DWORD error, int line);
    // Waits for the first of `events` or a stop, for the call's wait time.
    Waited WaitAny(const std::vector<Handle>& events, DWORD* index);
    int32_t CancelAndDrain();
    int32_t FinalDrain(int32_t result);
    int32_t AbortAndDrain(int32_t result) {
        link_.AbortPipe();
        return FinalDrain(result);
    }
    // Callers abort the pipe first. The first pause lets the abort settle before the reset, the
    // second follows the reset.
    void PauseResetPipe(DWORD afterResetMs) {
        clock_.Sleep(kAfterAbortMs);
        link_.ResetPipe();
        clock_.Sleep(afterResetMs);
    }
    std::vector<Handle> InFlightEvents(std::vector<uint32_t>* slots = nullptr) const;
    bool Stopped() const { return running_.load() == 0; }

    UsbDeviceLink& link_;
    Events& events_;
    Clock& clock_;
    GrabBlocks& blocks_;
    FrameReadContext& ctx_;
    const std::atomic<uint8_t>& running_;
    const GrabSettings& settings_;
    GrabCounters& counters_;
    std::deque<uint32_t> order_;  // slots in flight, oldest first
    uint32_t submitted_ = 0;      // reads of this attempt of the frame
    uint32_t retries_ = 0;
    int32_t failed_ = 0;  // a transfer error's result, once Submit met one
};

// Nothing here raises blocksRead, so blocks_ must do so for the loop to end. A frame of zero
// blocks completes at once, without a read.
int32_t GrabRun::Run() {
    blocks_.Layout(ctx_);
    while (ctx_.blocksRead < ctx_.blockCount) {
        if (!Submit()) return failed_;
        DWORD ignored = 0;
        // Only the oldest read is waited for, which keeps the blocks in order; a later read that
        // finishes sooner stays uncollected until its turn.
        const uint32_t slot = order_.front();
        const Waited waited = WaitAny({link_.SlotEvent(slot)}, &ignored);
        if (waited == Waited::kStop) return CancelAndDrain();
        if (waited == Waited::kTimeout) {
            VLOG_ERROR("grab: errno = %u, line = %d", kErrorSemTimeout, kLineWait);
            link_.AbortPipe();
            PauseResetPipe(kAfterResetMs);
            return settings_.noPacketRule ? AbortAndDrain(kFrameNoPacket) : CancelAndDrain();
        }
        if (waited == Waited::kFailed) return AbortAndDrain(kFrameBadCall);

        order_.pop_front();
        DWORD received = 0;
        const DWORD error = link_.SlotResult(slot, &received, false);
        if (error) return TransferError(error, kLineResult);
        // Any collected read refills the budget that TransferError spends, so only errors in a row
        // can exhaust it.
        counters_.retryBudget = static_cast<int32_t>(link_.SlotCount()) + 1;
        if (received) ++counters_.packets;
        ctx_.lengths[slot] = received;
        if (blocks_.OnGrabPacket(ctx_, slot)) continue;

        ++counters_.failedPackets;
        // A limit of 3 allows three restarts and ends the frame at the fourth rejected packet; a
        // limit of 0 ends it at the first.
        if (retries_ >= settings_.retryLimit) {
            VLOG_ERROR("%s: retry give up, %d >= %d", "UsbGrabFrame", static_cast<int>(retries_),
                       static_cast<int>(settings_.retryLimit));
            return CancelAndDrain();
        }
        ++retries_;
        ++counters_.frameRetries;
        VLOG_DEBUG("%s: retry = %d", "UsbGrabFrame", static_cast<int>(retries_));
        // The reads still in flight become the first blocks of the new attempt.
        submitted_ = static_cast<uint32_t>(order_.size());
        ctx_.blocksRead = 0;
        blocks_.Layout(ctx_);
    }
    return kFrameComplete;
}

// Starts reads until the frame's blocks are all asked for or no slot is free. With 4 slots and 10
// blocks the first call starts 4, and each later call refills the slot just collected.
bool GrabRun::Submit() {
    for (uint32_t slot = 0; slot < link_.SlotCount(); ++slot) {
        if (submitted_ >= ctx_.blockCount) break;
        if (link_.SlotInFlight(slot)) continue;
        // Here kInfinite stands for no pause at all.
        if (settings_.submitPauseMs != kInfinite) clock_.Sleep(settings_.submitPauseMs);
        const DWORD error = link_.StartSlotRead(slot, ctx_.transferLength);
        if (error != 0 && error != kErrorIoPending) {
            failed_ = TransferError(error, kLineSubmit);
            return false;
        }
        order_.push_back(slot);
        ++submitted_;
    }
    if (!order_.empty()) return true;
    failed_ = AbortAndDrain(kFrameBadCall);  // nothing to wait for: no slots
    return false;
}

// An aborted read is just drained, and a removed device ends the frame at once. Other errors cost
// one unit of budget and a pipe reset. With 8 slots a good read sets the budget to 9, so nine
// errors in a row are recovered from and the tenth gives kFrameBadCall.
int32_t GrabRun::TransferError(DWORD error, int line) {
    VLOG_ERROR("grab: errno = %u, line = %d", error, line);
    if (error == kErrorOperationAborted) return CancelAndDrain();
    if (link_.IsDeviceGone(error)) return AbortAndDrain(kFrameDeviceGone);
    if (counters_.retryBudget <= 0) return AbortAndDrain(kFrameBadCall);
    --counters_.retryBudget;
    link_.AbortPipe();
    PauseResetPipe(kAfterErrorResetMs);
    // Asked again because the driver may report the removal only after the abort and reset.
    if (link_.IsDeviceGone(error)) return AbortAndDrain(kFrameDeviceGone);
    return CancelAndDrain();
}

// The flag is checked before each slice, so a stop wins over a read that has already finished. A
// wait time of 50 ms runs as slices of 20, 20 and 10; a wait time of 0 polls once.
Waited GrabRun::WaitAny(const std::vector<Handle>& events, DWORD* index) {
    const DWORD total = settings_.waitMs;
    DWORD waited = 0;
    for (;;) {
        if (Stopped()) return Waited::kStop;
        const DWORD slice =
            total == kInfinite ? kStopSliceMs : std::min(kStopSliceMs, total - waited);
        const DWORD r = events_.WaitAny(events.data(), static_cast<DWORD>(events.size()), slice);
        if (r < kWaitObject0 + events.size()) {
            *index = r - kWaitObject0;
            return Waited::kDone;
        }
        if (r != kWaitTimeout) return Waited::kFailed;
        waited += slice;
        if (total != kInfinite && waited >= total) return Waited::kTimeout;
    }
}

// Entry i of the result belongs to entry i of slots, which lets a wait index be turned back into a
// slot. At most 26 slots stay below the 64 handles one Windows wait accepts.
std::vector<Handle> GrabRun::InFlightEvents(std::vector<uint32_t>* slots) const {
    std::vector<Handle> events;
    for (uint32_t slot = 0; slot < link_.SlotCount(); ++slot) {
        if (!link_.SlotInFlight(slot)) continue;
        events.push_back(link_.SlotEvent(slot));
        if (slots) slots->push_back(slot);
    }
    return events;
}

// Lets pending reads finish by themselves, each with the full wait time, unless that time exceeds
// 5000 ms; then the pipe is aborted first.
int32_t GrabRun::CancelAndDrain() {
    if (settings_.waitMs > kLongWaitMs) link_.AbortPipe();
    for (;;) {
        std::vector<uint32_t> slots;
        const std::vector<Handle> events = InFlightEvents(&slots);
        if (events.empty()) return kFrameStopped;
        DWORD index = 0;
        const Waited waited = WaitAny(events, &index);
        if (waited == Waited::kDone) {
            DWORD ignored = 0;
            // Collecting ends the slot's flight, so the next pass sees one event fewer and the
            // loop ends.
            link_.SlotResult(slots[index], &ignored, false);
            continue;
        }
        // A stop ends the frame at once: the pipe is aborted rather than
        // waited out, and the stop is no failure.
        if (waited == Waited::kStop) return AbortAndDrain(kFrameStopped);
        return AbortAndDrain(kFrameBadCall);
    }
}

// Expects the pipe to be aborted already and gives all reads together 5000 ms. If they finish, the
// caller's result passes through unchanged.
int32_t GrabRun::FinalDrain(int32_t result) {
    std::vector<uint32_t> slots;
    const std::vector<Handle> events = InFlightEvents(&slots);
    if (events.empty()) return result;
    const DWORD r =
        events_.WaitAll(events.data(), static_cast<DWORD>(events.size()), kFinalDrainMs);
    if (r == kWaitObject0) {
        for (uint32_t slot : slots) {
            DWORD ignored = 0;
            link_.SlotResult(slot, &ignored, false);
        }
        return result;
    }
    // Reads the system still holds are cancelled and waited for without
    // limit: their buffers stay theirs until then.
    for (uint32_t slot : slots) {
        DWORD ignored = 0;
        if (link_.SlotInFlight(slot)) link_.SlotResult(slot, &ignored, false);
    }
    link_.ReleaseInFlight();
    // A drain that overran turns even kFrameDeviceGone into kFrameBadCall; only a stop that was
    // really requested keeps its result.
    return result == kFrameStopped && Stopped() ? kFrameStopped : kFrameBadCall;
}

}  // namespace

// Each call builds a fresh GrabRun, so frame retries start at zero, while the counters and the
// retry budget carry over in the caller's object.
int32_t UsbGrabFrame(UsbDeviceLink& link, Events& events, Clock& clock, GrabBlocks& blocks,
                     FrameReadContext& ctx, const std::atomic<uint8_t>& running,
                     const GrabSettings& settings, GrabCounters& counters) {
    return GrabRun(link, events, clock, blocks, ctx, running, settings, counters).Run();
}

}  // namespace vandrel::win
