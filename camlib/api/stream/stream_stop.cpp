// Stream stop: `stopThread` tells the stream threads to end, `stopStep`
// joins them (grab, pipeline, callback, event) and tears the ring down, and
// `stop` also brings the camera to idle and frees the output buffers. None of
// them may run on a thread they join: `stop` refuses there.
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/stream/cpu_latency.h"
#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {

void BaseImpl::stopThread() {
    VLOG_DEBUG("%s", "stopThread");
    eventThreadRun_ = 0;
    callbackLoopRun_ = 0;
    pipelineState_ = kStateStopped;
    grabState_ = kStateStopped;
    triggerCredits_ = 0;
    BufferFreed().Signal();
    FrameReady().Signal();
    if (triggerFlag_) triggerFlag_->Signal();
    if (waitFlag_) waitFlag_->Signal();
    queues_.NotifyBack();
    if (callbackFlag_) callbackFlag_->Signal();
    videoRead_ = 0;
    stillRead_ = 0;
}

void BaseImpl::JoinStreamThreads() {
    static constexpr struct {
        StreamThread kind;
        const char* name;
    } kJoinOrder[] = {{StreamThread::kGrab, "grab"},
                      {StreamThread::kPipeline, "pipeline"},
                      {StreamThread::kCallback, "callback"}};
    for (const auto& t : kJoinOrder) {
        if (!threads_.Runs(t.kind)) continue;
        VLOG_DETAIL("%s: begin to join %s thread", "stopStep", t.name);
        threads_.Join(t.kind);
        VLOG_DETAIL("%s: finish to join %s thread", "stopStep", t.name);
    }
    if (threads_.Runs(StreamThread::kEvent)) {
        // The event thread sits in a blocking pipe read; feeding the pipe
        // wakes it.
        device_->FeedPipe(2);
        VLOG_DEBUG("%s: begin to join event thread", "stopStep");
        threads_.Join(StreamThread::kEvent);
        VLOG_DEBUG("%s: finish to join event thread", "stopStep");
    }
}

void BaseImpl::stopStep() {
    VLOG_DEBUG("%s: <--", "stopStep");
    device_->SetStreaming(0);
    stopThread();
    JoinStreamThreads();
    // A read the stop cut short gave its credit back after stopThread.
    triggerCredits_ = 0;
    // A host's pullax may still be processing a front buffer; it ends
    // without waiting once the state is stopped.
    while (pullInFlight_.load()) SleepMs(1);
    fini_frontbuffer();
    queues_.RecycleAtRestart();
    queues_.NotifyBack();
    LogStreamStats();
    mosaicScratch_.reset();
    VLOG_DEBUG("%s: -->", "stopStep");
}

void BaseImpl::LogStreamStats() {
    const StreamCounters& c = counters_;
    VLOG_DEBUG(
        "%s: evt image = %u, pull image ok = %u, evt still = %u, pull still ok = %u, pipeline = "
        "%u, front(grab) wait = %u, back(pipeline) wait = %u",
        "stopStep", c.imageEvents.load(), c.imagesPulled.load(), c.stillEvents.load(),
        c.stillsPulled.load(), c.processed.load(), c.frontWaits.load(), c.backWaits.load());
    const GrabStats stats = get_GrabStats();
    if (HasModelFlag(MF_NETWORK)) {
        VLOG_DEBUG("%s: eth recv = %llu, lost = %llu, total = %u, discard = %u, ack = %u",
                   "stopStep", static_cast<unsigned long long>(stats.netReceived),
                   static_cast<unsigned long long>(stats.netLost), stats.grabOk, stats.grabRetry,
                   stats.grabError);
    } else {
        VLOG_DEBUG(
            "%s: grab ok = %u, retry = %u, err = %u, sequencegap = %u, directretry = %u, "
            "badpacket = %u",
            "stopStep", stats.grabOk, stats.grabRetry, stats.grabError, stats.lastSequenceGap,
            stats.directRetry, stats.badPacket);
    }
}

HRESULT BaseImpl::stop() {
    VLOG_DEBUG("%s: <--", "stop");
    if (HasModelFlag(MF_ACCESSORY) || !Started()) {
        VLOG_DEBUG("%s: -->", "stop");
        return S_OK;
    }
    // A callback that stops its own stream would join the thread it runs on.
    if (OnStreamThread()) {
        VLOG_ERROR("%s: wrong thread", "stop");
        return RPC_E_WRONG_THREAD;
    }
    stopStep();
    if (latencyRequested_) {
        CpuLatencyRequest(false, CameraFlags(), cfg_ ? cfg_->cpulatency : 0);
        latencyRequested_ = false;
    }
    SaveSettingsOnStop();
    if (pipeline_) pipeline_->Fini();
    StopTheCamera();
    FreeOutputBuffers();
    started_ = 0;
    VLOG_DEBUG("%s: -->", "stop");
    return S_OK;
}

void BaseImpl::StopTheCamera() {
    VLOG_DEBUG("%s: StopCamera", "stop");
    StopCamera();
    if (!usb_) return;
    if (usb_->QueryRevision() >= usbproto::kNewFirmwareRevision) {
        usb_->bStopStream();
        return;
    }
    if (HasModelFlag(MF_FAN)) usb_->bSetFan(0);
    if (HasModelFlag(MF_TEC) && HasModelFlag(MF_TEC_ONOFF)) usb_->bSetTec(0);
    // Older firmware is opened again by the next start.
    usb_->CloseUSB();
}

void BaseImpl::FreeOutputBuffers() {
    pushBuffer_.reset();
    queues_.FreeAll();
    std::lock_guard<std::mutex> lock(stillMutex_);
    stillRequests_.clear();
    stillPending_ = 0;
}

}  // namespace vandrel
