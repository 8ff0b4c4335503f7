#pragma once
// ImplUsb<CModel>: the camera object of a USB model. It joins the
// model-independent camera object (BaseImpl) with the model's device CModel
// and the model's pipeline object (UsbPipeline<CModel>, a PlBase), and hands
// the camera object's start, stop and still hooks to the device. The parts
// are built in the factory's order: camera object, pipeline object, device;
// they are destroyed pipeline first, then device, then the camera object.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "models/driver/usb_pipeline.h"
#include "pipeline/pl_still.h"
#include "settings/io_settings.h"

namespace vandrel {

// What a model's factory builds its camera object with.
struct UsbModelValues {
    uint32_t rawBufferBytes;
    uint8_t colorFilterOrder;  // 0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG, 4 none
    uint32_t readoutModes;     // resolutions plus the skip variants
    uint32_t minExposureUs;
    uint32_t maxExposureUs;
    uint32_t defaultExposureUs;
    const uint8_t* linearTable;  // the default 8-bit linear table, or null
    // Exposure times of video and trigger mode to start with (0: as they are).
    uint32_t videoModeExposureUs = 0;
    uint32_t triggerModeExposureUs = 0;
    uint16_t heaterLevel = 0;  // the heater level to start with
};

// The model's limits written into a new pipeline object.
inline void ApplyModelDefaults(PlBase& b, const UsbModelValues& v) {
    const PlBaseModel& m = b.Entry();
    if (b.aeMaxGain > m.gainMax) b.aeMaxGain = m.gainMax;
    if (b.aeMinGain > m.gainMin) b.aeMinGain = m.gainMin;
    b.expoMin = v.minExposureUs;
    b.expoMax = v.maxExposureUs;
    b.expoDefault = v.defaultExposureUs;
    if (b.aeMaxTime > v.maxExposureUs) b.aeMaxTime = v.maxExposureUs;
    if (b.aeMinTime < v.minExposureUs) b.aeMinTime = v.minExposureUs;
    b.curExpoTime = v.defaultExposureUs;
    b.expoCeiling = v.maxExposureUs;
    b.curGain = m.gainDefault;
    if (v.videoModeExposureUs) b.videoExpoTime = v.videoModeExposureUs;
    if (v.triggerModeExposureUs) b.triggerExpoTime = v.triggerModeExposureUs;
    if (v.heaterLevel) b.heat = v.heaterLevel;
}

template <class CModel>
class ImplUsb : public BaseImpl {
  public:
    ImplUsb(const char* identifier, std::unique_ptr<Implcfg> cfg, const OrvixcamModelInfo* info,
            const UsbModelValues& values)
        : BaseImpl(values.rawBufferBytes, info, std::move(cfg)),
          pipeline_(MakePipeline(info, values)),
          device_(std::make_unique<CModel>(identifier, info, Settings(), *pipeline_)),
          owner_(*pipeline_) {
        pipeline_->Attach(*device_);
        ApplyModelDefaults(*pipeline_, values);
        if (values.linearTable) pipeline_->SetLinearLut(values.linearTable, nullptr);
        SetDevice(device_.get(), device_.get());
        SetPipeline(&owner_);
        // A model with an input/output-line unit is its own I/O controller.
        if constexpr (std::is_base_of_v<IoLines, CModel>) SetIo(device_.get());
        // The device's open result stays with the device: start reports it.
        FirstOpen();
    }
    ~ImplUsb() override {
        pipeline_.reset();
        device_.reset();
    }

    HRESULT StartCamera(int32_t resolution) override { return device_->StartCamera(resolution); }
    void StopCamera() override {
        device_->StopCamera();
        pipeline_->StopPipeline();
    }
    void StillCapture(int32_t resolution, uint8_t on, uint8_t raw) override {
        device_->StillCapture(resolution, on, raw);
    }
    void StillFrame(StillFrameResult& result, void* processed, void* raw, uint8_t bits,
                    const RunFlag* stillRead, uint32_t resolution) override {
        // Without a processed buffer the raw frame itself is the output.
        void* output = processed ? processed : raw;
        void* rawCopy = processed ? raw : nullptr;
        const PlbStillResult r =
            PlbStillFrame(*pipeline_, output, rawCopy, processed ? bits : 0, stillRead, resolution);
        result.status = r.result;
        result.pixelFormat = r.pixelFormat;
        result.info = r.info;
    }

    UsbPipeline<CModel>& PipelineObject() const { return *pipeline_; }
    CModel& ModelDevice() const { return *device_; }

  private:
    std::unique_ptr<UsbPipeline<CModel>> MakePipeline(const OrvixcamModelInfo* info,
                                                      const UsbModelValues& v) {
        BuildPlBaseRecord(info, record_);
        return std::make_unique<UsbPipeline<CModel>>(record_.model, Settings(), v.colorFilterOrder,
                                                     v.readoutModes, v.rawBufferBytes);
    }

    PlBaseRecord record_;
    std::unique_ptr<UsbPipeline<CModel>> pipeline_;
    std::unique_ptr<CModel> device_;
    PlBaseOwner owner_;
};

}  // namespace vandrel
