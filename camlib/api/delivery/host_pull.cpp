// pullax and pullaxstill: a host that started the camera without callbacks
// (a capture filter's streaming thread) pulls each frame, or one still,
// straight into its own buffer: the front-buffer ring's next raw frame goes
// through the delivery's preparation and the pipeline into the host's
// buffer, with no output queue between.
#include <algorithm>
#include <atomic>
#include <thread>

#include "api/camera/base_impl.h"
#include "api/camera/host_seams.h"
#include "base/clock.h"
#include "base/log.h"
#include "pipeline/bin_frame.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// How often the waits look at the host's event: the frame-ready signal ends
// them at once, the host's event within this time.
constexpr uint32_t kHostEventPollMs = 2;

// Marks a front buffer held by pullax for the time of the scope.
class PullMark {
  public:
    explicit PullMark(std::atomic<uint8_t>& mark) : mark_(mark) { mark_ = 1; }
    ~PullMark() { mark_ = 0; }
    PullMark(const PullMark&) = delete;
    PullMark& operator=(const PullMark&) = delete;

  private:
    std::atomic<uint8_t>& mark_;
};

// Clears `read` when the host's event is set while the scope lasts, so that
// the still read of the model gives up; without an event, nothing.
class CancelWatch {
  public:
    CancelWatch(void* event, RunFlag& read) {
        if (!event || !InstalledHostSeams().events) return;
        watcher_ = std::thread([this, event, &read] {
            while (!done_.load()) {
                if (HostEventIsSet(event)) {
                    read = 0;
                    return;
                }
                SleepMs(kHostEventPollMs);
            }
        });
    }
    ~CancelWatch() {
        done_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

  private:
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

// Bytes of one raw pixel of the stream's format, 1 for an unknown one.
uint32_t RawBytesOf(uint8_t pixelFormat) {
    const uint32_t bytes = PixelFormatOf(pixelFormat).rawBytes;
    return bytes ? bytes : 1;
}

}  // namespace

uint64_t BaseImpl::HostFrameBytes(FrontSlot& slot, bool raw) const {
    const FrameLayout layout = LayoutOf(slot);
    if (raw) return uint64_t{layout.width} * layout.height * layout.bytesPerPixel;
    uint32_t width = BinnedSize(layout.width, slot.binFactor);
    uint32_t height = BinnedSize(layout.height, slot.binFactor);
    if (pipeline_ && pipeline_->IsRotated90()) std::swap(width, height);
    return RowBytes(width, pipeline_ ? pipeline_->OutputBits() : 24) * height;
}

uint64_t BaseImpl::HostStillBytes(bool raw) const {
    const OrvixcamResolution res = ModelInfo()->res[stillIndex_];
    if (!raw) return RowBytes(res.width, 24) * res.height;
    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    return uint64_t{res.width} * res.height * RawBytesOf(settings.pixelFormat);
}

void BaseImpl::WaitFrontBuffer(void* cancelEvent) {
    for (;;) {
        if (FrameReady().WaitFor(kHostEventPollMs)) return;
        if (pipelineState_.load() == kStateStopped || grabStatus_.load() < 0) return;
        if (HostEventIsSet(cancelEvent)) return;
    }
}

HRESULT BaseImpl::pullax(void* buffer, uint32_t length, void* cancelEvent, uint64_t* timestamp) {
    if (grabStatus_.load() < 0) return E_FAIL;
    FrontSlot* slot = nullptr;
    {
        // Marked before the state moves, so that a stop that finds the mark
        // clear also finds the state stopped and no pull under way.
        PullMark mark(pullInFlight_);
        int running = kStateRunning;
        if (!pipelineState_.compare_exchange_strong(running, kStatePulling)) return S_FALSE;
        auto endPull = [this] {
            int pulling = kStatePulling;
            pipelineState_.compare_exchange_strong(pulling, kStateRunning);
        };
        slot = GetFilled();
        if (slot) {
            const bool raw = RawOption();
            const uint64_t needed = HostFrameBytes(*slot, raw);
            if (!buffer || needed > length) {
                VLOG_ERROR("%s: bad buffer size, %d", "pullax", static_cast<int>(length));
                PutFree(slot);
                endPull();
                return E_FAIL;
            }
            const uint64_t stamp = slot->info.timestamp;
            const bool delivered = DeliverFrame(*slot, static_cast<uint8_t*>(buffer), length,
                                                nullptr, nullptr, false, nullptr);
            PutFree(slot);
            endPull();
            if (!delivered) return E_FAIL;
            if (timestamp) *timestamp = stamp;
            const uint32_t pulled = counters_.imagesPulled.fetch_add(1) + 1;
            VLOG_VERBOSE("%s: ok = %u", "pullax", pulled);
            return S_OK;
        }
        endPull();
    }
    VLOG_DETAIL("%s: wait front buffer", "pullax");
    WaitFrontBuffer(cancelEvent);
    return S_FALSE;
}

HRESULT BaseImpl::pullaxstill(void* buffer, uint32_t length, void* cancelEvent) {
    const bool raw = RawOption();
    if (!buffer || HostStillBytes(raw) > length) return E_FAIL;
    if (!interrupt_grab(true)) return E_FAIL;
    const bool switched = stillIndex_ != resIndex_;
    if (switched) {
        VLOG_DEBUG("%s: still capture: %u, true", "pullaxstill", resIndex_);
        StillCapture(static_cast<int32_t>(stillIndex_), 1, raw ? 1 : 0);
    }
    StillFrameResult result;
    {
        stillRead_ = 1;
        CancelWatch watch(cancelEvent, stillRead_);
        StillFrame(result, raw ? nullptr : buffer, raw ? buffer : nullptr, raw ? 0 : 24,
                   &stillRead_, stillIndex_);
    }
    if (result.status < 0) {
        VLOG_ERROR("%s: %d", "GrabError", result.status);
        GrabError(result.status);
        // A pipeline thread reports the stream's end itself as it leaves.
        if (!threads_.Runs(StreamThread::kPipeline))
            EvtCallback(result.status == -2 ? VANDRELCAM_EVENT_DISCONNECTED
                                            : VANDRELCAM_EVENT_ERROR);
        // The grab error ends the stream, but the camera goes back to the
        // preview resolution all the same, ready for the next start.
        end_to_still_grab(false);
        return E_FAIL;
    }
    VLOG_DEBUG("%s: still capture: %u, false", "pullaxstill", resIndex_);
    end_to_still_grab(false);
    if (result.status >= 1) counters_.stillsPulled.fetch_add(1);
    return result.status >= 1 ? S_OK : S_FALSE;
}

}  // namespace vandrel
