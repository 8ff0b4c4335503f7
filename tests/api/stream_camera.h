/*
 * Connects a real driver object to a scripted pipeline so that a test can steer and watch a whole
 * stream. The camera's start opens the driver through the pipeline's open hook. After that each
 * grab goes through GrabFrame(), which first uses up the scripted results and then reads from the
 * simulated camera. StreamCamera passes the start, stop and still calls on to the driver and
 * counts or records them, while EventLog and FrameLog keep what arrives at the callbacks. Counters
 * and logs are atomic or locked because stream threads write them; the hooks and plain fields are
 * not, so set them before the start.
 */
#pragma once
// A camera object joined with the family A Model06 driver on its simulated
// camera (frames follow the window the driver writes), and a pipeline object
// reduced to what the stream and the driver use. Its frame read can be
// scripted, so grab results the simulator does not produce (-1, -3, ...) can
// be fed to the grab thread. Used by the stream tests and benchmarks.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/models/model_table.h"
#include "pipeline/pixel_formats.h"
#include "models/familyA/model06.h"
#include "settings/implcfg.h"

namespace vandrel::test {

// The table is built at the first call and lives to the end of the program, which keeps the
// returned reference valid. Initialising the static is thread-safe in C++. A missing row throws,
// since no test could go on without it.
inline const ModelEntry& StreamModelRow() {
    static const std::unique_ptr<ModelTable> table = [] {
        auto t = std::make_unique<ModelTable>();
        RegisterModelRows(*t);
        return t;
    }();
    const ModelEntry* entry =
        table->Match(kModelVendorId, modelids::Identity(modelids::kModel06).usb2[0]);
    if (!entry) throw std::runtime_error("no Model06 row");
    return *entry;
}

// One object serves two sides: the driver sees it as ModelPipeline, the camera object as
// PipelineOwner. Both work on the same fields, so a value the driver stores is the one the camera
// side finds.
class StreamPipeline : public PipelineOwner, public ModelPipeline {
  public:
    // ---- ModelPipeline (the driver's view) ----
    uint8_t* ResolutionByte() override { return &resolution; }
    void SetResolutionIndex(uint8_t index) override { resolution = index; }
    uint16_t SpeedLevel() const override { return speed; }
    void StoreSpeedLevel(uint16_t level) override { speed = level; }
    bool SkipMode() const override { return false; }
    // Current and default exposure are one field here; a test that sets it moves both.
    uint32_t CurrentExposureTime() const override { return exposure; }
    uint32_t DefaultExposureTime() const override { return exposure; }
    uint8_t DefaultPixelFormat() const override { return 0; }
    uint32_t GetGrabTimeout() const override { return grabTimeoutMs; }
    bool IsUshortPipeline() const override { return false; }
    HRESULT InitPipeLineStep1(uint8_t index) override {
        running = true;
        resolution = index;
        return S_OK;
    }
    HRESULT SetSpeed(uint16_t level, bool) override {
        speed = level;
        return S_OK;
    }
    HRESULT CallExpoProcTime() override { return S_OK; }
    HRESULT CallExpoProcGain() override { return S_OK; }
    void ReloadDefectsForRes() override {}
    HRESULT SetLightFrequency(uint8_t) override { return S_OK; }

    // ---- PipelineOwner (the camera object's view) ----
    void OpenDevice(const FrameHooks&) override {
        // Counted before the hook runs, so an open that fails in the driver counts too.
        ++openCalls;
        if (open) open();
    }
    void FillFrameInfo(FrameRecord& record) override {
        // The format is set before the hook runs, so a test's fillInfo can replace it.
        record.pixelFormat = 0;
        if (fillInfo) fillInfo(record);
    }
    std::vector<uint8_t> DevicePixelFormats() const override { return {0}; }
    void GetCameraSettings(CameraSettings& out) const override { out = CameraSettings{}; }
    void PutCameraSettings(const CameraSettings&) override {}
    void SetSupportedPixelFormats(uint32_t) override {}
    void InitDefectOnce() override {}
    void CreatePipeline() override {}
    ExposureRange ExposureRangeOf(uint32_t) const override {
        return {100, longestExposureUs, exposure};
    }
    uint32_t PixelFormatBits(uint8_t) const override { return 8; }
    void ApplyBlackBalance(const std::array<uint16_t, 3>&) override {}
    void ResetFieldCorrections() override { ++correctionResets; }

    // Returns 1 for a frame, 0 for none yet and a negative value for an error. A scripted result
    // is returned as it is and leaves the record untouched, so a scripted 1 brings neither data
    // nor a sequence number.
    int32_t GrabFrame(FrameRecord& record, uint32_t width, uint32_t height, const PlRect*,
                      const RunFlag* runFlag) override {
        {
            std::lock_guard<std::mutex> lock(scriptMutex);
            if (!script.empty()) {
                const int32_t result = script.front();
                script.pop_front();
                // An empty read costs some time, as a real one would, so a row of zeros does not
                // spin. The script's lock is held meanwhile, and Script() and ScriptDone() wait
                // for it. Errors return without the pause.
                if (result == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return result;
            }
        }
        // Outside the lock, because a real read can block until its timeout. The read hook must be
        // set: calling an empty std::function throws.
        const int32_t result = read(record.data, width, height, runFlag);
        if (result == 1) {
            // Added to the flags already there. The number is raised before use, so the first
            // frame gets 1, and empty reads leave no gap.
            record.info.flag |= VANDRELCAM_FRAMEINFO_FLAG_SEQ;
            record.info.seq = ++sequence;
        }
        return result;
    }
    void AutoExposure(FrameRecord&) override { ++autoExposureSteps; }
    // Processing is the pipeline's own; here every frame passes as it is
    // (with the test's hook run first).
    bool ProcessFrame(const FrameProcessCall& call) override {
        if (process) process(call);
        return true;
    }
    bool AutoExposureOn() const override { return autoExposureOn; }
    void InitPipeLineStep2() override { ++step2Calls; }
    void Fini() override { running = false; }
    // The caller may pass null for a value it does not want. The third output is not written, so
    // its caller must have initialised it. With these limits an exposure of 10 ms leads to a wait
    // of 4010 ms.
    void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t*) const override {
        if (percent) *percent = 102;
        if (addMs) *addMs = 4000;
    }
    // A preset is whatever the test makes of it.
    HRESULT ApplyPreset(int32_t index) override {
        return applyPreset ? applyPreset(index) : E_NOTIMPL;
    }
    void InitPixelFormat(uint8_t) override { ++formatInits; }

    // True once the last result has been taken, which does not yet mean that the grab thread has
    // dealt with it.
    bool ScriptDone() {
        std::lock_guard<std::mutex> lock(scriptMutex);
        return script.empty();
    }
    void Script(std::initializer_list<int32_t> results) {
        std::lock_guard<std::mutex> lock(scriptMutex);
        // Appends, so results still waiting from an earlier call are used first.
        script.insert(script.end(), results);
    }

    // The hooks are called from the camera's threads without a lock. An empty one is skipped,
    // except read, which must be set, and applyPreset, whose absence gives E_NOTIMPL.
    std::function<void()> open;
    std::function<void(FrameRecord&)> fillInfo;  // e.g. the region of the frame
    std::function<void(const FrameProcessCall&)> process;
    std::function<int32_t(uint8_t*, uint32_t, uint32_t, const RunFlag*)> read;
    std::function<HRESULT(int32_t)> applyPreset;
    uint8_t resolution = 0;
    uint16_t speed = 0;
    bool running = false;
    uint32_t exposure = 10000;
    uint32_t longestExposureUs = 2000000;
    uint32_t grabTimeoutMs = 100;
    bool autoExposureOn = false;
    // Raised on the stream's threads and read by the test while they run.
    std::atomic<int> openCalls{0};
    std::atomic<int> step2Calls{0};
    std::atomic<int> correctionResets{0};
    std::atomic<int> formatInits{0};
    std::atomic<uint32_t> autoExposureSteps{0};
    std::atomic<uint32_t> sequence{0};
    std::mutex scriptMutex;
    std::deque<int32_t> script;
};

// The pauses of Model06's own stop sequence.
constexpr std::chrono::milliseconds kStopPause{40};

// Model06 on the simulated camera, streaming 640 x 480 (resolution 2).
class StreamCamera : public BaseImpl {
  public:
    static constexpr uint32_t kResolution = 2;

    // The order matters: the base takes over the settings first, then pipeline is built, then the
    // model, which uses both. Destruction runs the other way round, so the pipeline outlives the
    // model that refers to it.
    StreamCamera(const char* id, const OrvixcamModelInfo* info, const char* params = "")
        : BaseImpl(FamilyAConstantsOf(modelids::kModel06)->rawBufferBytes, info,
                   std::make_unique<Implcfg>(info->name, params)),
          model(id, info, Settings(), pipeline) {
        // The index is kept twice, in the camera object and in the pipeline. Both must start
        // equal, or driver and stream would disagree on the frame size.
        resIndex_ = kResolution;
        pipeline.resolution = kResolution;
        // Both hooks capture this, which holds because the pipeline is a member and the camera
        // object stays where it was made.
        pipeline.open = [this] { model.OpenDevice(); };
        pipeline.read = [this](uint8_t* data, uint32_t w, uint32_t h, const RunFlag* runFlag) {
            return model.ReadRawFrame(data, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                      nullptr, runFlag);
        };
        // The driver fills both roles of the call.
        SetDevice(&model, &model);
        SetPipeline(&pipeline);
        // Counted last, so a constructor that throws leaves the number right; the destructor takes
        // it back.
        ++Live();
    }
    ~StreamCamera() override { --Live(); }

    HRESULT StartCamera(int32_t resolution) override {
        ++startCameraCalls;
        // Overwritten by every call, so after several starts it holds the time of the latest one.
        firstStartCall = std::chrono::steady_clock::now();
        // Only a negative result replaces the driver's start; with 0 or more the driver runs and
        // its own result is returned.
        return startResult < 0 ? startResult : model.StartCamera(resolution);
    }
    void StopCamera() override {
        ++stopCameraCalls;
        model.StopCamera();
    }
    void StillCapture(int32_t resolution, uint8_t on, uint8_t raw) override {
        {
            std::lock_guard<std::mutex> lock(stillMutex);
            // Recorded before the driver is called, so a test sees the attempt even while the
            // switch is still going on. The lock covers only the list, as the driver's call may
            // take long.
            stillCalls.push_back({resolution, on});
        }
        model.StillCapture(resolution, on, raw);
    }
    void StillFrame(StillFrameResult& result, void* processed, void* raw, uint8_t bits,
                    const RunFlag* stillRead, uint32_t resolution) override {
        // Noted first, so a test can check the request even when the read is made to fail.
        stillBits = bits;
        stillRawTarget = raw != nullptr;
        if (stillFailure != 0) {
            result.status = stillFailure;
            return;
        }
        const OrvixcamResolution res = ModelInfo()->res[resolution];
        // The device's frame into a scratch of room for any of its depths;
        // the caller's buffer gets what the library's still road writes into
        // it: the raw frame at the pixel format's depth, or a processed frame.
        std::vector<uint8_t> scratch(size_t{res.width} * res.height * 4);
        // Reads until a frame comes. A result of 0 means nothing arrived yet and leads to another
        // try, a negative one is passed on as the status. The run flag is looked at before each
        // read, so clearing it ends the loop with status 0 instead of waiting on for a frame.
        for (;;) {
            if (!stillRead->load()) {
                result.status = 0;
                return;
            }
            const int32_t r =
                model.ReadRawFrame(scratch.data(), static_cast<int32_t>(res.width),
                                   static_cast<int32_t>(res.height), nullptr, stillRead);
            if (r < 0) {
                result.status = r;
                return;
            }
            if (r >= 1) break;
        }
        CameraSettings settings;
        pipeline_->GetCameraSettings(settings);
        // The size the caller's buffer is filled with: 640 x 480 raw at one byte per pixel gives
        // 307200. The processed branch copies the device's bytes unconverted, so a test can rely
        // on its size but not on its picture. The minimum keeps the copy inside the scratch when
        // the output is wider than four bytes per pixel.
        const size_t written =
            raw ? size_t{res.width} * res.height * PixelFormatOf(settings.pixelFormat).rawBytes
                : RowBytes(res.width, bits) * res.height;
        std::memcpy(raw ? raw : processed, scratch.data(), std::min(written, scratch.size()));
        result.status = 1;
        result.info.width = res.width;
        result.info.height = res.height;
        result.info.flag = VANDRELCAM_FRAMEINFO_FLAG_STILL;
    }

    // These setters write the members directly and pass by the checks of the public calls, such as
    // the refusal while streaming. This one leaves pipeline.resolution as it was.
    void SetResolution(uint32_t index) { resIndex_ = index; }
    void SetStillResolution(uint32_t index) { stillIndex_ = index; }
    void SetRawOption(bool on) { Settings()->rawMode = on; }
    void SetRealTime(int32_t mode) { realTime_ = mode; }
    size_t EventQueueLength() {
        // The queue is shared with the callback thread, so even its size is read under the lock.
        std::lock_guard<std::mutex> lock(eventMutex_);
        return eventQueue_.size();
    }

    static int& Live() {
        // A plain int, so cameras have to be made and destroyed without overlapping on different
        // threads.
        static int live = 0;
        return live;
    }

    struct StillCall {
        int32_t resolution;
        uint8_t on;
    };
    std::mutex stillMutex;
    std::vector<StillCall> stillCalls;
    std::atomic<int> startCameraCalls{0};
    std::atomic<int> stopCameraCalls{0};
    // Not atomic: set it while no start is running.
    HRESULT startResult = S_OK;
    std::atomic<int32_t> stillFailure{0};  // a still read's error, when not 0
    std::atomic<uint8_t> stillBits{0};     // what the last still read was given
    std::atomic<bool> stillRawTarget{false};
    std::chrono::steady_clock::time_point firstStartCall;
    StreamPipeline pipeline;  // before the model, which holds it
    CModel06 model;
};

// Records event codes and the thread they arrived on; an optional action
// runs inside the callback (on the library's thread).
struct EventLog {
    void Add(unsigned code) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            codes.push_back(code);
        }
        // Called after the lock is released, so the action may use Count() or Codes(), or block,
        // without stopping others from reading the log.
        if (onEvent) onEvent(code);
    }
    size_t Count(unsigned code) {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (unsigned c : codes) n += c == code;
        return n;
    }
    std::vector<unsigned> Codes() {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy; a reference would be read after the lock is gone.
        return codes;
    }
    static void Callback(unsigned code, void* context) {
        static_cast<EventLog*>(context)->Add(code);
    }

    std::mutex mutex;
    std::vector<unsigned> codes;
    std::function<void(unsigned)> onEvent;
};

// Counts frames of the V2 data callback.
struct FrameLog {
    static void Callback(const void*, const OrvixcamFrameInfoV2* info, int still, void* context) {
        auto* log = static_cast<FrameLog*>(context);
        if (still) {
            // The count rises before the width is stored. A test that waits for two stills can
            // therefore rely on the width of the first one being there.
            ++log->stills;
            if (info) log->stillWidth = info->width;
        } else {
            ++log->frames;
        }
    }
    std::atomic<int> frames{0};
    std::atomic<int> stills{0};
    std::atomic<uint32_t> stillWidth{0};
};

}  // namespace vandrel::test
