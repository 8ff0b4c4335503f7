// The synchronous bulk read of one raw frame over libusb: several transfers in flight,
// every completed transfer checked against the frame's layout and copied into
// place once, re-synchronisation when one does not fit, and every transfer
// cancelled and drained before the read returns.
#include "usb/frame_read.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/event_pump.h"
#include "usb/frame_assembly.h"
#include "usb/usb_result.h"

namespace vandrel {
namespace {

constexpr uint32_t kEventSliceMs = 250;
constexpr uint32_t kResetPipePauseMs = 10;
constexpr uint32_t kBridgeRetryFactor = 3;

bool ReadTimedOut(const FrameReadContext& ctx) {
    return ctx.timeout != FrameReadContext::kNoTimeout &&
           ClockElapsed(ctx.start, ClockGetTime()) >= ctx.timeout;
}

bool Running(const FrameReadContext& ctx) {
    return ctx.running->load(std::memory_order_relaxed) != 0;
}

// Before the reading thread looks at the read's state: a callback from here
// on ends its next event wait at once.
void ForgetCallbacks(FrameReadContext& ctx) {
    __atomic_store_n(&ctx.callbackRan, 0, __ATOMIC_SEQ_CST);
}

// Counts a completion callback in and out, so the reading thread waits for
// one that runs on another thread before its state goes.
class CallbackScope {
  public:
    explicit CallbackScope(FrameReadContext& ctx) : ctx_(ctx) { ctx_.inCallback.fetch_add(1); }
    ~CallbackScope() {
        __atomic_store_n(&ctx_.callbackRan, 1, __ATOMIC_SEQ_CST);  // after its changes of ctx
        ctx_.inCallback.fetch_sub(1);  // the callback's last touch of ctx
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

  private:
    FrameReadContext& ctx_;
};

}  // namespace

int32_t CUsb::ReadFrame(uint8_t* frame, const RunFlag* running, uint32_t transferLength,
                        uint32_t frameLength, uint32_t timeoutMs) {
    if (!handle_ || transferCount_ == 0 || !transfers_[0] || !frame || !running ||
        transferLength == 0 || transferLength > transferSize_)
        return kFrameBadCall;
    // Only this thread could complete the transfers, and it is inside a callback.
    if (InsideUsbEvents(context_.get())) return kFrameBadCall;

    FrameReadContext ctx;
    ctx.start = ClockGetTime();
    ctx.device = this;
    ctx.data = frame;
    ctx.running = running;
    uint32_t timeout = timeoutMs;
    const uint32_t noPacket = noPacketTimeout_;
    if (noPacket != 0 && triggerMode_ == 0) {
        ctx.noPacketRule = true;
        timeout = std::min(timeout, noPacket);
    }
    ctx.timeout = timeout;
    ctx.transferLength = transferLength;
    ctx.frameLength = frameLength;
    ctx.retryLimit = GetGrabRetries() * (bridgeFlag_ ? kBridgeRetryFactor : 1);
    if (bridgeFlag_)
        Calc2630(ctx);
    else
        CalcPlainLayout(ctx);
    for (uint32_t i = 0; i < FrameReadContext::kSlots; ++i) {
        ctx.slots[i].context = &ctx;
        ctx.slots[i].index = i;
    }

    SubmitTransfer(ctx);
    while (Running(ctx)) {
        ForgetCallbacks(ctx);
        if (ctx.state <= 0 || ctx.done) break;
        if (ReadTimedOut(ctx)) {
            ctx.Stop(ctx.noPacketRule ? kFrameNoPacket : kFrameStopped);
            break;
        }
        HandleEvents(kEventSliceMs, &ctx.callbackRan);
    }
    if (!Running(ctx)) ctx.Stop();
    DrainFrameRead(ctx);

    if (ctx.stall && ctx.state >= 0) {
        SleepMs(kResetPipePauseMs);
        VLOG_ERROR("%s", "ResetPipe");
        libusb_clear_halt(handle_.get(), static_cast<unsigned char>(bulkEndpoint_ | 0x80));
        SleepMs(kResetPipePauseMs);
    }
    return ctx.state;
}

void CUsb::SubmitTransfer(FrameReadContext& ctx) {
    std::lock_guard<std::mutex> lock(grabLock_);
    for (uint32_t i = 0; i < transferCount_; ++i) {
        if (ctx.submitted >= ctx.blockCount || ctx.state <= 0) break;
        int32_t free = 0;
        if (!ctx.busy[i].compare_exchange_strong(free, 1)) continue;
        const uint32_t sequence = ctx.submitted.fetch_add(1);
        if (sequence >= ctx.blockCount) {
            ctx.busy[i] = 0;
            break;
        }
        FrameSlot& slot = ctx.slots[i];
        slot.sequence = sequence;
        VLOG_VERBOSE("%s: i = %u, pctx = %p, nReading = %u, fctx = %p", "SubmitTransfer", i,
                     static_cast<void*>(&slot), ctx.submitted.load(), static_cast<void*>(&ctx));
        libusb_transfer* transfer = transfers_[i].get();
        libusb_fill_bulk_transfer(
            transfer, handle_.get(), static_cast<unsigned char>(bulkEndpoint_ | 0x80),
            buffers_[i].data(), static_cast<int>(ctx.transferLength), GrabCallback, &slot,
            ctx.timeout == FrameReadContext::kNoTimeout ? 0 : ctx.timeout);
        const int r = libusb_submit_transfer(transfer);
        if (r < 0) {
            VLOG_ERROR("%s: ret = %d", "SubmitTransfer", r);
            ctx.busy[i] = 0;
            if (!ctx.AnyBusy(transferCount_)) ctx.done = 1;
            if (r == LIBUSB_ERROR_NO_DEVICE) {
                ctx.state = kFrameDeviceGone;
            } else {
                ctx.stall = 1;
                ctx.Stop();
            }
            break;
        }
    }
}

void LIBUSB_CALL CUsb::GrabCallback(libusb_transfer* transfer) {
    auto* slot = static_cast<FrameSlot*>(transfer->user_data);
    FrameReadContext& ctx = *slot->context;
    CallbackScope scope(ctx);
    ctx.device->OnGrabCompletion(ctx, *transfer, slot->index);
}

void CUsb::OnGrabCompletion(FrameReadContext& ctx, libusb_transfer& transfer, uint32_t i) {
    const int status = transfer.status;
    const uint32_t sequence = ctx.slots[i].sequence;
    VLOG_DEBUG("%s: status = %u(%s), length = %d, i = %u, nReading = %u,%u, nReaded = %u",
               "GrabCallback", static_cast<unsigned>(status), TransferStatusName(status),
               transfer.actual_length, i, ctx.submitted.load(), sequence, ctx.blocksRead.load());
    ctx.busy[i] = 0;

    const bool gone = status == LIBUSB_TRANSFER_NO_DEVICE;
    if (gone) {
        ctx.state = kFrameDeviceGone;
        if (ctx.blocksRead >= ctx.blockCount)
            VLOG_ERROR("%s: bad, nReaded = %u >= %u", "GrabCallback", ctx.blocksRead.load(),
                       ctx.blockCount.load());
    } else {
        if (status == LIBUSB_TRANSFER_STALL) {
            ctx.stall = 1;
        } else if (status == LIBUSB_TRANSFER_COMPLETED && sequence != ctx.blocksRead) {
            VLOG_ERROR("%s: bad order, %u, %u", "GrabCallback", ctx.blocksRead.load(), sequence);
        }
        if (ctx.blocksRead >= ctx.blockCount) {
            ctx.Stop();
            VLOG_ERROR("%s: bad, nReaded = %u >= %u", "GrabCallback", ctx.blocksRead.load(),
                       ctx.blockCount.load());
        }
        // Every transfer waits as long as the read itself: one that times out
        // means the read has timed out, whichever of the two notices it first.
        if (status == LIBUSB_TRANSFER_TIMED_OUT && ReadTimedOut(ctx))
            ctx.Stop(ctx.noPacketRule ? kFrameNoPacket : kFrameStopped);
    }

    if (!gone && Running(ctx) && ctx.state > 0) {
        ctx.lengths[i] = static_cast<uint32_t>(std::max(transfer.actual_length, 0));
        if (ctx.lengths[i]) ++packetCount_;
        if (OnGrabPacket(ctx, i)) {
            if (ctx.blocksRead == ctx.blockCount) {
                ctx.done = 1;
                VLOG_VERBOSE("%s: -->, completed", "GrabCallback");
                return;
            }
            SubmitTransfer(ctx);
            return;
        }
        ++badPacketCount_;
        if (ctx.retries >= ctx.retryLimit) {
            VLOG_ERROR("%s: retry give up: %d >= %d", "GrabCallback", static_cast<int>(ctx.retries),
                       static_cast<int>(ctx.retryLimit));
            ctx.Stop();
            if (!ctx.AnyBusy(transferCount_)) ctx.done = 1;
            VLOG_DEBUG("%s: -->, errcode = %d", "GrabCallback", ctx.state.load());
            return;
        }
        VLOG_DEBUG("%s: retry = %d", "GrabCallback", static_cast<int>(ctx.retries));
        ++ctx.retries;
        ++resyncCount_;
        Resynchronise(ctx);
        SubmitTransfer(ctx);
        return;
    }
    ctx.Stop();
    if (!ctx.AnyBusy(transferCount_)) ctx.done = 1;
    VLOG_DEBUG("%s: -->, errcode = %d", "GrabCallback", ctx.state.load());
}

void CUsb::DrainFrameRead(FrameReadContext& ctx) {
    for (;;) {
        ForgetCallbacks(ctx);
        bool inFlight = false;
        for (uint32_t i = 0; i < transferCount_; ++i) {
            if (!ctx.busy[i]) continue;
            inFlight = true;
            libusb_cancel_transfer(transfers_[i].get());
        }
        if (inFlight) {
            HandleEvents(kEventSliceMs, &ctx.callbackRan);
        } else if (ctx.inCallback != 0) {
            // A callback on another thread is on its way out; its round may
            // end before a wait here would begin.
            std::this_thread::yield();
        } else {
            break;
        }
    }
    ctx.done = 1;
}

}  // namespace vandrel
