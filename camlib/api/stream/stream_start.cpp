// Stream start: `start` installs the callbacks and the output buffers, and
// `startStep` builds the front-buffer ring, starts the camera when asked and
// then the stream threads. A start that fails anywhere leaves nothing of the
// stream running.
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/stream/cpu_latency.h"
#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

const char* Bool01(bool value) {
    return value ? "1" : "0";
}

}  // namespace

// Checks that a start is possible, resets the counters, installs the callbacks and leaves the rest
// to startStep. Failures before `started_` is set return directly; later ones go through stop().
HRESULT BaseImpl::start(const StreamCallbacks& callbacks) {
    VLOG_DEBUG("%s", "start");
    if (HasModelFlag(MF_ACCESSORY)) return S_FALSE;
    if (Started()) {
        VLOG_ERROR("%s: already start", "start");
        return E_UNEXPECTED;
    }
    const HRESULT open = device_ ? device_->OpenResult() : E_UNEXPECTED;
    // E_UNEXPECTED is let through because StartTheCamera calls EnsureOpen later; other failures
    // end the start before any state has changed.
    if (open < 0 && open != E_UNEXPECTED) {
        VLOG_ERROR("%s: HrOpen = 0x%08x", "start", static_cast<unsigned>(open));
        return open;
    }

    ResetStatistics();
    counters_.grabOk = 0;
    counters_.grabRetry = 0;
    counters_.grabError = 0;
    counters_.lastSequenceGap = 0;
    // The highest value keeps the first frame from counting as a gap, as CountGoodFrame looks for
    // last < seq - 1. After that, a step from 5 to 8 gives a gap of (8 - 1) - 5 = 2.
    counters_.lastSequence = 0xFFFFFFFFu;
    started_ = 1;
    cameraLost_ = 0;

    // Every start replaces the callbacks, the event callback included: an
    // old one may carry a context its host has freed since. A host window
    // stands in for a missing event callback.
    callbacks_ = ChooseEventRoute(callbacks);
    tempTintCallback_ = nullptr;
    tempTintContext_ = nullptr;
    wbGainCallback_ = nullptr;
    wbGainContext_ = nullptr;

    if (callbacks_.PullMode()) {
        exposureCallback_ = nullptr;
        exposureContext_ = nullptr;
        chromeCallback_ = nullptr;
        chromeContext_ = nullptr;
        VLOG_DEBUG("%s: backend = %d", "start", backendLength_);
        const OrvixcamResolution current = ModelInfo()->res[resIndex_];
        // The back buffers are sized for the current resolution and output depth, so both must be
        // settled before this point.
        queues_.AllocateBackBuffers(static_cast<uint32_t>(backendLength_),
                                    BackBufferSize(current, pipeline_->OutputBits()));
    }
    // Both event routes are in place before startStep, so events raised while the camera starts
    // reach the new callbacks.
    if (device_) device_->SetEventSink([this](uint32_t code) { EvtCallback(code); });
    pipeline_->SetEventHooks(this, [this](uint32_t code) { EvtCallback(code); });

    const HRESULT hr = startStep(true);
    if (hr < 0) {
        stop();
        VLOG_ERROR("%s: failed, hr = 0x%08x", "start", static_cast<unsigned>(hr));
    } else {
        VLOG_DEBUG("%s: ok, hr = 0x%08x", "start", static_cast<unsigned>(hr));
    }
    return hr;
}

// Clears what the previous stream left behind. The still queue needs its lock even before the
// threads run, because `started_` is already set and Snap may be called from a host thread.
void BaseImpl::ResetStreamState() {
    {
        std::lock_guard<std::mutex> lock(stillMutex_);
        stillRequests_.clear();
        stillPending_ = 0;
    }
    // Codes a stopped stream left behind belong to that stream.
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        eventQueue_.clear();
    }
    waitMode_ = 0;
    triggerCredits_ = 0;
    lastGrabTime_ = 0;
    noFrameBase_ = 0;
    counters_.processed = 0;
    counters_.backWaits = 0;
    counters_.frontWaits = 0;
    counters_.imagesPulled = 0;
}

// Builds the stream in order: ring, signal flags, camera, pending region, threads. With
// `startCamera` false the camera's own start is skipped and the rest is built around it. A failure
// releases the ring and the scratch buffer before returning.
HRESULT BaseImpl::startStep(bool startCamera) {
    VLOG_DEBUG("%s: startcamera = %s", "startStep", Bool01(startCamera));
    ResetStreamState();

    const OrvixcamModelInfo* model = ModelInfo();
    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    RingStart ring;
    ring.resolutionIndex = resIndex_;
    ring.resolution = model->res[resIndex_];
    ring.pixelFormat = settings.pixelFormat;
    const HRESULT ringResult = init_frontbuffer(ring);
    if (ringResult < 0) return ringResult;

    // Widened before the multiplication so that the product is formed in 64 bits. The scratch
    // buffer takes two bytes a pixel for the first flag and one for the second; other models get
    // none.
    const uint64_t pixels = uint64_t{ring.resolution.width} * ring.resolution.height;
    if (HasModelFlag(MF_GMCY12))
        mosaicScratch_ = AllocateAligned(pixels * 2);
    else if (HasModelFlag(MF_GMCY8))
        mosaicScratch_ = AllocateAligned(pixels);

    // The new ring has free buffers and no filled frame, and the flags are set to match, wiping
    // signals left by the last stream.
    BufferFreed().Set(1);
    FrameReady().Set(0);
    if (triggerFlag_) triggerFlag_->Set(0);
    // The last stop signalled it; a synchronous trigger must not see that.
    if (waitFlag_) waitFlag_->Set(0);
    // interrupt_grab drops this byte to abort a read, so it must be up again before the grab
    // thread reads its first frame.
    videoRead_ = 1;
    stillRead_ = 1;

    HRESULT hr = S_OK;
    if (startCamera) {
        hr = StartTheCamera();
        if (hr < 0) {
            fini_frontbuffer();
            mosaicScratch_.reset();
            return hr;
        }
    }
    // Writes a region still marked as pending. StartTheCamera clears the mark when it writes the
    // region itself, so the same region is not sent twice.
    const HRESULT region = WritePendingRegion();
    if (region < 0) {
        VLOG_ERROR("%s: roi = 0x%08x", "startStep", static_cast<unsigned>(region));
        fini_frontbuffer();
        mosaicScratch_.reset();
        return region;
    }

    const HRESULT threads = StartStreamThreads();
    // StartStreamThreads has already released the ring and the scratch buffer when it fails.
    if (threads < 0) return threads;

    // Called once the threads exist; a failure here does not fail the start.
    const HRESULT streaming = device_->SetStreaming(1);
    (void)streaming;
    return hr;
}

HRESULT BaseImpl::StartTheCamera() {
    // The flag limits a camera to one request however often it is started, which keeps the
    // process-wide count balanced. Without a configuration the value is 0, which is still a
    // request, since only negative values are ignored.
    if (!latencyRequested_) {
        CpuLatencyRequest(true, CameraFlags(), cfg_ ? cfg_->cpulatency : 0);
        latencyRequested_ = true;
    }
    const HRESULT open = EnsureOpen();
    if (open < 0) {
        VLOG_ERROR("%s: HrOpen = 0x%08x", "startStep", static_cast<unsigned>(open));
        return open;
    }
    HRESULT hr = StartCamera(static_cast<int32_t>(resIndex_));
    if (hr < 0) {
        VLOG_ERROR("%s: startcamera = 0x%08x", "startStep", static_cast<unsigned>(hr));
        return hr;
    }
    SetDdrRealtime();
    pipeline_->InitPipeLineStep2();
    if (!device_->TransferRect().IsZero()) {
        // Cleared before the write, so that startStep does not write the region again.
        device_->SetPendingRegion(false);
        const HRESULT region = WriteRegion();
        if (region < 0) {
            VLOG_ERROR("%s: roi = 0x%08x", "startStep", static_cast<unsigned>(region));
            return region;
        }
        if (HasModelFlag(MF_ISP)) pipeline_->SendIspRects();
    }
    hr = device_->StartCapture();
    if (hr < 0) {
        VLOG_ERROR("%s: firstpush = 0x%08x", "startStep", static_cast<unsigned>(hr));
        return hr;
    }
    if (usb_) {
        const HRESULT stream = usb_->bStartStream();
        if (stream < 0) return stream;
    }
    return S_OK;
}

HRESULT BaseImpl::WriteRegion() {
    const std::vector<DeviceRect>& list = device_->RegionList();
    // Without a list the transfer rectangle is the region itself; with one it goes along as an
    // extra argument.
    if (list.empty()) return device_->bWriteRoi(device_->TransferRect());
    return device_->bWriteRoi(list.data(), static_cast<uint32_t>(list.size()),
                              device_->TransferRect());
}

HRESULT BaseImpl::WritePendingRegion() {
    if (!device_->PendingRegion()) return S_OK;
    // Cleared first, so a failed write is reported once and not repeated.
    device_->SetPendingRegion(false);
    return WriteRegion();
}

// Sets the run flags and states before the threads that read them, then starts the threads this
// stream needs: grab except on network models, pipeline and callback only when there are callbacks
// to serve, and event only for hardware events.
HRESULT BaseImpl::StartStreamThreads() {
    eventThreadRun_ = 1;
    grabStatus_ = 1;
    callbackLoopRun_ = 1;

    // Flags the threads signal are made before any thread runs (they live
    // until the camera object goes).
    if (!waitFlag_) waitFlag_ = std::make_unique<SignalFlag>(0);
    if (callbackThreadOption_ && callbacks_.event && !callbackFlag_)
        callbackFlag_ = std::make_unique<SignalFlag>(0);

    // The threads go together: when one cannot be made, those already
    // running are ended and joined, and the ring goes with them.
    auto fail = [this](const char* which) {
        VLOG_ERROR("%s: create %s thread failed", "startStep", which);
        stopThread();
        JoinStreamThreads();
        fini_frontbuffer();
        mosaicScratch_.reset();
        return E_OUTOFMEMORY;
    };
    if (!HasModelFlag(MF_NETWORK)) {
        // Must come before the start: a grab thread that finds the stopped state leaves at once.
        grabState_ = kStateRunning;
        if (!threads_.Start(StreamThread::kGrab, spawner_, [this] { thread_grab(); }))
            return fail("grab");
    }
    pipelineState_ = kStateRunning;
    if (callbacks_.AnyCallback() &&
        !threads_.Start(StreamThread::kPipeline, spawner_, [this] { thread_pipeline(); }))
        return fail("pipeline");
    if (callbackThreadOption_ && callbacks_.event) {
        if (!threads_.Start(StreamThread::kCallback, spawner_, [this] { thread_callback(); }))
            return fail("callback");
    }
    if (eventHardware_ && HasModelFlag(MF_EVENT_HARDWARE)) {
        if (HasModelFlag(MF_FOCUSMOTOR)) {
            uint16_t position = 0;
            // Recorded before the event thread runs; a failed read counts as position 0.
            lastFocusPosition_ = pipeline_->GetLensFocusPosition(position) ? position : 0;
        }
        if (!threads_.Start(StreamThread::kEvent, spawner_, [this] { thread_event(); }))
            return fail("event");
    }
    return S_OK;
}

// Chooses the real-time mode of the frame memory. Modes 1 and -1, or a depth of 1, turn it on;
// otherwise it follows automatic exposure in video mode and is off in trigger mode. With mode 0
// and depth 4, for example, video with automatic exposure gives 1 and a triggered camera gives 0.
// StartTheCamera ignores the result, so E_NOTIMPL on models without frame memory does no harm
// there.
HRESULT BaseImpl::SetDdrRealtime() {
    if (!HasModelFlag(MF_DDR)) return E_NOTIMPL;
    const int32_t mode = realTime_.load();
    bool realTime = false;
    if (mode == 1 || mode == -1)
        realTime = true;
    else if (ddrDepth_ == 1)
        realTime = true;
    else if (device_->TriggerMode() == 0)
        realTime = pipeline_->AutoExposureOn();
    VLOG_DEBUG("%s: %d", "SetDdrRealtime", realTime ? 1 : 0);
    device_->SetRealTimeByte(realTime ? 1 : 0);
    return device_->bSetDdrRealtime(realTime ? 1 : 0);
}

HRESULT BaseImpl::get_RealTime(int32_t* value) {
    if (!value) return E_POINTER;
    *value = realTime_.load();
    return S_OK;
}

}  // namespace vandrel
