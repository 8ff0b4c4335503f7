#pragma once
// The pipeline adapter of a USB model, PlUsb<CModel>: what the pipeline asks
// of the device part of the same camera (open once, one raw frame, the camera
// image processor's units, the capability fill). CModel derives from it as
// its second base and supplies:
//   HRESULT OpenSequence();                      the model's device open
//   FrameReadShape FrameReadOf(w, h, region);    transfer size and frame length
//   ModelPipeline& Pipeline() const;             its camera's pipeline
// The pipeline object of the camera supplies ModelPipeline; once it exists,
// PlUsb<CModel> derives from it and these bodies fill its virtual table.
#include <cstdint>

#include "models/driver/model_pipeline.h"
#include "pipeline/front_buffer.h"
#include "usb/cusb.h"

namespace vandrel {

struct FrameReadShape {
    uint32_t transferBytes;  // bytes per bulk transfer
    uint32_t frameBytes;     // bytes of one frame
};

// The model's part of the camera-settings record of the pipeline.
struct ModelCapabilities {
    uint32_t maxExposureTime = 0;      // µs
    uint32_t defaultExposureTime = 0;  // µs, of the current resolution
    uint8_t defaultPixelFormat = 0;
    uint8_t blackLevel = 0;  // 1: the camera has a black-level control
};

constexpr uint32_t kCapabilityMaxExposureUs = 5000000;

// The trigger-wait limits of every USB model: percentage of the exposure time
// and added milliseconds of a synchronous trigger's wait, and a third limit.
constexpr uint32_t kTriggerWaitPercent = 102;
constexpr uint32_t kTriggerWaitAddMs = 4000;
constexpr uint32_t kTriggerWaitThird = 8000;

template <class CModel>
class PlUsb {
  public:
    // Opens the device once: a stored result other than "not yet opened"
    // (0x8000FFFF) is kept, so a failed open is not retried.
    HRESULT OpenDevice() {
        CModel& device = Device();
        if (device.OpenResult() == E_UNEXPECTED) device.SetOpenResult(device.OpenSequence());
        return device.OpenResult();
    }

    // One raw frame into `data`; the frame read's result unchanged.
    int32_t ReadRawFrame(uint8_t* data, int32_t width, int32_t height, const DeviceRect* region,
                         const RunFlag* running) {
        CModel& device = Device();
        const FrameReadShape shape = device.FrameReadOf(width, height, region);
        return device.ReadFrame(data, running, shape.transferBytes, shape.frameBytes,
                                device.Pipeline().GetGrabTimeout());
    }
    // The pipeline's form: one raw frame into the frame record. A model whose
    // frame length follows the record's pixel format, or whose frames carry a
    // trailer for the record, defines its own.
    int32_t ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                            const DeviceRect* region, const RunFlag* running) {
        return Device().ReadRawFrame(frame.data, width, height, region, running);
    }

    // The camera's white-balance and colour-matrix units on.
    HRESULT SetupIsp() {
        const HRESULT hr = Device().IspEnWB();
        if (hr < 0) return hr;
        return Device().IspEnMatrix();
    }

    uint8_t GetBridgeFlag() { return Device().IsBridge() ? 1 : 0; }

    HRESULT SetLightFrequency(uint8_t mode) { return Device().Pipeline().SetLightFrequency(mode); }

    void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) {
        if (percent) *percent = kTriggerWaitPercent;
        if (addMs) *addMs = kTriggerWaitAddMs;
        if (third) *third = kTriggerWaitThird;
    }

    void FillCapabilities(ModelCapabilities& caps) {
        CModel& device = Device();
        caps.maxExposureTime = kCapabilityMaxExposureUs;
        caps.defaultExposureTime = device.Pipeline().DefaultExposureTime();
        caps.defaultPixelFormat = device.Pipeline().DefaultPixelFormat();
        if (device.HasFlag(MF_BLACKLEVEL)) caps.blackLevel = 1;
    }

    uint32_t PipelineValue() { return 0; }

  private:
    CModel& Device() { return static_cast<CModel&>(*this); }
};

}  // namespace vandrel
