#pragma once
// Test ground of frame delivery: a pipeline object that passes raw frames
// through (raw bytes placed into the output's padded rows), and a camera
// object that reaches the stream state the delivery code reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/camera/frame_queues.h"
#include "api/camera_fixture.h"
#include "api/delivery/pull_buffer.h"
#include "settings/implcfg.h"

namespace vandrel::test {

class PassThroughDelivery : public FakePipeline {
  public:
    uint32_t OutputBits() const override { return OutputBitsOfRgb(rgb); }
    uint8_t BayerOrder() const override { return bayerOrder; }
    bool IsRotated90() const override { return rotated; }
    bool UpsideDown() const override { return upsideDown; }
    void CorrectFrameDefects(FrameRecord&) override { ++defectCalls; }
    // Each output row is the raw row's bytes, as many as the row holds.
    bool ProcessFrame(const FrameProcessCall& call) override {
        ++processCalls;
        const uint64_t outRow = RowBytes(call.width, OutputBitsOfRgb(rgb));
        const uint64_t inRow = uint64_t{call.width} * rawBytes;
        const uint64_t n = std::min(inRow, outRow);
        auto* out = static_cast<uint8_t*>(call.output);
        for (uint32_t y = 0; y < call.height; ++y)
            std::memcpy(out + y * outRow, call.data + y * inRow, n);
        lastRegion = call.regionPair != nullptr;
        if (call.regionPair) std::memcpy(lastPair, call.regionPair, sizeof lastPair);
        lastWidth = call.width;
        lastHeight = call.height;
        return true;
    }
    bool HasLivePipeline() const override { return live; }
    bool LiveIsMono() const override { return mono; }
    void InstallResultHook(Measurement kind, ImplCallback* target) override {
        hookKind = kind;
        hookTarget = target;
    }
    void RequestMeasurement(Measurement kind) override {
        ++requests;
        requested = kind;
    }

    uint32_t rgb = kRgb24;
    uint8_t bayerOrder = 1;
    bool rotated = false;
    bool upsideDown = false;
    bool live = true;
    bool mono = false;
    uint32_t rawBytes = 1;  // bytes of one raw pixel ProcessFrame reads
    std::atomic<int> processCalls{0};
    int defectCalls = 0;
    bool lastRegion = false;
    int32_t lastPair[4] = {0, 0, 0, 0};
    uint32_t lastWidth = 0, lastHeight = 0;
    Measurement hookKind = Measurement::kTempTint;
    ImplCallback* hookTarget = nullptr;
    int requests = 0;
    Measurement requested = Measurement::kTempTint;
};

// A camera object whose stream state the tests set directly.
class DeliveryCamera : public TestCamera {
  public:
    DeliveryCamera(const OrvixcamModelInfo* model, const char* params = "")
        : TestCamera("zx-1-2-0-0", std::make_unique<Implcfg>(model->name, params), model,
                     RawSizeOf(*model)) {
        delivery.device = &usb;
        delivery.usb = &usb;
        SetPipeline(&delivery);
    }

    void SetEventCallback(PVANDRELCAM_EVENT_CALLBACK callback, void* context) {
        callbacks_.event = callback;
        callbacks_.eventContext = context;
    }
    // The callback and event threads as the stream start and stop make them.
    void StartCallbackThread() {
        if (!callbackFlag_) callbackFlag_ = std::make_unique<SignalFlag>(0);
        callbackLoopRun_ = 1;
        threads_.Start(StreamThread::kCallback, &SpawnStdThread, [this] { thread_callback(); });
    }
    void StopCallbackThread() {
        callbackLoopRun_ = 0;
        callbackFlag_->Signal();
        threads_.Join(StreamThread::kCallback);
    }
    void StartEventThread() {
        eventThreadRun_ = 1;
        threads_.Start(StreamThread::kEvent, &SpawnStdThread, [this] { thread_event(); });
    }
    void StopEventThread() {
        eventThreadRun_ = 0;
        device_->FeedPipe(2);
        threads_.Join(StreamThread::kEvent);
    }
    void SetCallbackThreadOption(bool on) { callbackThreadOption_ = on ? 1 : 0; }
    void SetEventHardware(bool on) { eventHardware_ = on ? 1 : 0; }
    void SetDeviceForTest(Cam* device) { SetDevice(device, nullptr); }
    void SetLens(std::unique_ptr<LensPort> lens) { lens_ = std::move(lens); }
    void SetExposureCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) {
        exposureCallback_ = callback;
        exposureContext_ = context;
    }
    bool Handle(const uint8_t* record, HRESULT length) { return HandleEventRecord(record, length); }
    void SetRawOption(bool on) { Settings()->rawMode = on; }
    // One frame through the delivery into a back buffer of the pull queue.
    bool DeliverToPull(FrontSlot& slot, size_t capacity) {
        FrameQueueEntry entry;
        entry.buffer = AllocateAligned(capacity);
        std::memset(entry.buffer.get(), 0xEE, capacity);
        uint8_t* output = static_cast<uint8_t*>(entry.buffer.get());
        callbacks_.event = callbacks_.event ? callbacks_.event : [](unsigned, void*) {};
        return DeliverFrame(slot, output, capacity, nullptr, nullptr, false, &entry);
    }

    // A processed frame of `width` x `height` whose first byte is `mark`.
    void QueueFrame(uint32_t width, uint32_t height, uint8_t mark, uint32_t sequence = 0) {
        FrameQueueEntry entry;
        const uint32_t bits = OutputBitsOfRgb(delivery.rgb);
        entry.buffer = AllocateAligned(RowBytes(width, bits) * height);
        std::memset(entry.buffer.get(), mark, RowBytes(width, bits) * height);
        entry.info.width = width;
        entry.info.height = height;
        entry.info.seq = sequence;
        entry.info.expotime = 1234;
        Queues().PushPull(std::move(entry), false);
    }

    PassThroughDelivery delivery;
};

// Events as the host's callback saw them, with the thread each came on.
struct HostEventLog {
    std::mutex mutex;
    std::vector<uint32_t> codes;
    std::vector<std::thread::id> threads;

    static void Callback(unsigned code, void* context) {
        auto* log = static_cast<HostEventLog*>(context);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->codes.push_back(code);
        log->threads.push_back(std::this_thread::get_id());
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return codes.size();
    }
};

inline OrvixcamModelInfo DeliveryModel(uint64_t flags = kCameraFlags) {
    return MakeModel("ModelD", flags, 1, 0, {{1280, 960}});
}

}  // namespace vandrel::test
