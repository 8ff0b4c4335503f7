#pragma once
// What the pipeline needs of its owner (the camera's PlBase, which derives
// from PlOwner) and of the camera device. PlOwner holds the owner's fields
// that the pipeline reads or writes and the two pipeline slots; its virtual
// operations are the owner's services: the frame read, the exposure limits,
// the callbacks, the second start-up step and the defect code.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/aligned_buffer.h"
#include "isp/demosaic/demosaic_callback.h"
#include "isp/measure/histogram_full_depth.h"
#include "pipeline/ae_limits.h"
#include "pipeline/front_buffer.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_model.h"
#include "pipeline/pl_pipeline.h"
#include "vandrelcam.h"

namespace vandrel {

class Implcfg;

// The camera device as the pipeline uses it. Every answer defaults to what
// the device base gives: 0, false, no rectangle.
class PlDevice {
  public:
    virtual ~PlDevice() = default;
    virtual bool TriggerMode() const { return false; }
    virtual PlRect RegionRect() const { return {}; }
    virtual PlRect SensorRect() const { return {}; }
    // True when the sensor rectangle was marked pending; the mark is cleared.
    virtual bool TakeSensorRectPending() { return false; }
    virtual HRESULT bWriteRoi(const PlRect&) { return E_NOTIMPL; }
    // Capability answers asked when a pipeline is created; the first two on
    // hardware-ISP models only.
    virtual uint8_t QueryIspBlackBalance() { return 0; }  // the camera does the black balance
    virtual uint8_t QuerySoftwareTone() { return 0; }     // tone and curve stay in software
    virtual uint8_t QueryDeviceAe() { return 0; }
    virtual uint8_t QueryAntiShutter() { return 0; }
};

// Exposure-time limits and default of the current mode, microseconds: the
// one statement of the range a host's time is checked against and a time on
// its way to the device is limited to.
struct PlExposureLimits {
    uint32_t min = 0;
    uint32_t max = 0;
    uint32_t defaultTime = 0;

    bool Holds(uint32_t time) const { return time >= min && time <= max; }
    // The nearest time of the range; the minimum when the range is empty.
    uint32_t Limit(uint32_t time) const {
        return time > max ? (max < min ? min : max) : (time < min ? min : time);
    }
};

// The still frame's static-defect request to the defect code.
struct PlStillDefects {
    uint32_t listIndex = 0;
    uint32_t resolution = 0;
    bool rawCopyRequested = false;  // prefer the camera-stored lists
    int width = 0;
    int height = 0;
    void* raw = nullptr;
};

class PlOwner {
  public:
    PlOwner() = default;
    virtual ~PlOwner();
    PlOwner(const PlOwner&) = delete;
    PlOwner& operator=(const PlOwner&) = delete;

    // ---- Services ----
    // Reads one raw frame into the record: > 0 a frame, 0 none yet, < 0 an error.
    virtual int ReadFrame(FrontBuffer& frame, uint32_t width, uint32_t height,
                          const PlRect* sensorRect, const std::atomic<uint8_t>* running);
    virtual PlExposureLimits ExposureLimits() const = 0;
    // The twelve callbacks installed in every new pipeline.
    virtual PlCallbacks Callbacks() = 0;
    // The second start-up step, run after a re-creation while streaming.
    virtual HRESULT InitPipeLineStep2() = 0;
    // Processors online; worker threads need more than 3.
    virtual uint32_t ProcessorCount() const;
    // Worker threads to start on this many processors (more than 3): one below
    // 8, else three. An owner that wants its colour frames spread wider may
    // ask for up to kPlMaxWorkers.
    virtual uint32_t WorkerThreads(uint32_t processors) const { return processors < 8 ? 1 : 3; }
    // Starts one worker thread; false when it could not be started.
    virtual bool LaunchWorker(uint32_t index, std::thread& thread, std::function<void()> body);
    // Defect list of a resolution (models with per-resolution lists).
    virtual uint32_t DefectListIndex(uint32_t resolution) { return resolution; }
    // Corrects the still's raw frame with the static defect lists.
    virtual void CorrectStillDefects(PlPipeline&, const PlStillDefects&) {}

    // ---- Fields ----
    const PlModelInfo* model = nullptr;
    Implcfg* cfg = nullptr;
    PlDevice* cam = nullptr;
    uint32_t maxFrameBytes = 0;  // one raw frame of the model
    uint8_t formatSupported[kPixelFormatCount] = {};
    uint8_t pixelFormat = 0;
    uint8_t bayerOrder = 0;
    uint8_t resIndex = 0;
    uint32_t outputFormat = 0;
    uint8_t colorBgr = 0;
    uint8_t upsideDown = 0;
    uint8_t multiThread = 1;
    uint8_t useModelWbGain = 1;
    uint8_t colorMatrixOn = 1;
    uint8_t perResExposure = 0;  // the driver set a per-resolution exposure table
    int32_t defaultWbGain[3] = {256, 256, 256};
    double defaultColorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t aeMaxTime = kDefaultAeMaxTime;
    uint32_t aeMinTime = 0;
    uint16_t aeMaxGain = kDefaultAeMaxGain;
    uint16_t aeMinGain = kDefaultAeMinGain;
    // The precise frame rate: set by the host, read by the grab thread's
    // exposure writes.
    std::atomic<uint32_t> precise{0};
    const uint8_t* linearLut8 = nullptr;
    const uint16_t* linearLut16 = nullptr;
    const uint8_t* userCurve8 = nullptr;
    const uint16_t* userCurve16 = nullptr;
    PVANDRELCAM_HISTOGRAM_CALLBACK histoCallback = nullptr;
    void* histoContext = nullptr;
    uint32_t histoQuery = 0;
    FullDepthHistogramCallback fullHistoCallback = nullptr;
    void* fullHistoContext = nullptr;
    DemosaicCallback demosaicCallback = nullptr;
    void* demosaicContext = nullptr;
    AlignedBuffer stillRaw;  // allocated at the first still, kept
    // Video frames handed to the frame driver, processed or skipped.
    std::atomic<uint32_t> processedFrames{0};

    // One frame at a time: the live frame thread holds it for a frame, the
    // still for its stages, setters for a table rebuild, re-creation
    // throughout. Recursive, so a callback may call a setter.
    PlMutex processing{true};
    // Held while a pipeline slot changes, and by the threads that use a
    // pipeline without the processing lock (the grab thread's exposure step,
    // the exposure procedures) for as long as they use it. Recursive.
    PlMutex slotMutex{true};
    std::unique_ptr<PlPipeline> pipeline8;
    std::unique_ptr<PlPipeline> pipeline16;

    // The live pipeline: the 8-bit slot first.
    PlPipeline* Live() const { return pipeline8 ? pipeline8.get() : pipeline16.get(); }
    PlResolution CurrentFrame() const;
};

// Puts `fresh` into `slot` under the slot lock and hands back what was there,
// to be destroyed after the lock is released.
std::unique_ptr<PlPipeline> ReplaceSlot(PlOwner& owner, std::unique_ptr<PlPipeline>& slot,
                                        std::unique_ptr<PlPipeline> fresh);

// The live frame thread's hold on the owner for one frame: the still, the
// setters and a re-creation wait until it is released.
class PlFrameScope {
  public:
    explicit PlFrameScope(PlOwner& owner) : lock_(owner.processing), owner_(owner) {}
    // The live pipeline, or null (also when the lock failed).
    PlPipeline* pipeline() const { return lock_.locked() ? owner_.Live() : nullptr; }

  private:
    PlLock lock_;
    PlOwner& owner_;
};

}  // namespace vandrel
