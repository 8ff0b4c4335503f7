#pragma once
// The pipeline object of a USB model: PlBase joined with what the model's
// device asks of its pipeline (ModelPipeline), and PlBase's device
// operations filled from the device's pipeline adapter (PlUsb<CModel>: open
// once, one raw frame, the camera's image-processor units).
//
// The camera object builds it before the device, hands it to the device's
// constructor and then attaches the device here; the device keeps a
// reference to it for its whole life and reads the resolution byte.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_intake.h"

namespace vandrel {

// Whether the model replaces the pipeline's speed change with its own
// (CModel::SetSpeed(level, force)).
template <class CModel, class = void>
struct HasOwnSetSpeed : std::false_type {};
template <class CModel>
struct HasOwnSetSpeed<CModel,
                      std::void_t<decltype(std::declval<CModel&>().SetSpeed(uint16_t{}, bool{}))>>
    : std::true_type {};

template <class CModel>
class UsbPipeline final : public PlBase, public ModelPipeline {
  public:
    using PlBase::PlBase;

    // The model's device; PlBase's device link points at it too.
    void Attach(CModel& device) {
        model_ = &device;
        SetDevice(&device);
    }
    CModel* Model() const { return model_; }

    // ---- PlBase device operations ----
    HRESULT OpenDevice() override { return model_ ? model_->OpenDevice() : E_UNEXPECTED; }
    int ReadFrame(FrontBuffer& frame, uint32_t width, uint32_t height, const PlRect* sensorRect,
                  const std::atomic<uint8_t>* running) override {
        if (!model_) return -1;
        DeviceRect region;
        const DeviceRect* regionPtr = nullptr;
        if (sensorRect) {
            region = {sensorRect->left, sensorRect->top, sensorRect->right, sensorRect->bottom};
            regionPtr = &region;
        }
        return model_->ReadFrameRecord(frame, static_cast<int32_t>(width),
                                       static_cast<int32_t>(height), regionPtr, running);
    }
    HRESULT SetupIsp() override { return model_ ? model_->SetupIsp() : S_OK; }
    uint32_t CoolerVoltageRange() const override { return model_ ? model_->PipelineValue() : 0; }
    void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const override {
        if (model_)
            model_->GetTriggerLimits(percent, addMs, third);
        else
            PlBase::GetTriggerLimits(percent, addMs, third);
    }

    // ---- ModelPipeline ----
    uint8_t* ResolutionByte() override { return &resIndex; }
    void SetResolutionIndex(uint8_t index) override { resIndex = index; }
    uint16_t SpeedLevel() const override { return speed; }
    void StoreSpeedLevel(uint16_t level) override { speed = level; }
    bool SkipMode() const override { return binSkipMode != 0; }
    uint32_t CurrentExposureTime() const override {
        const PlPipeline* p = Live();
        return p ? p->curExpoTime : curExpoTime;
    }
    HRESULT GetRealExpoTime(uint32_t* time) override { return PlBase::GetRealExpoTime(time); }
    uint32_t DefaultExposureTime() const override { return ExposureLimits().defaultTime; }
    uint8_t DefaultPixelFormat() const override { return GetDefaultPixelFormat(); }
    uint32_t GetGrabTimeout() const override { return vandrel::GetGrabTimeout(*this); }
    bool IsUshortPipeline() const override { return PlBase::IsUshortPipeline(); }
    HRESULT InitPipeLineStep1(uint8_t index) override { return PlBase::InitPipeLineStep1(index); }
    HRESULT SetSpeed(uint16_t level, bool force) override {
        if constexpr (HasOwnSetSpeed<CModel>::value) {
            if (model_) return model_->SetSpeed(level, force);
        }
        return PlBase::SetSpeed(level, force);
    }
    HRESULT CallExpoProcTime() override { return PlBase::CallExpoProcTime(); }
    HRESULT CallExpoProcGain() override { return PlBase::CallExpoProcGain(); }
    void ReloadDefectsForRes() override { PlBase::ReloadDefectsForRes(); }
    HRESULT SetLightFrequency(uint8_t mode) override { return PlBase::SetLightFrequency(mode); }
    uint32_t PreciseFrameRate() const override { return precise; }
    uint8_t Bandwidth() const override { return bandwidth; }
    HRESULT SetPrecise(uint32_t value) override { return PlBase::SetPrecise(value); }
    HRESULT CallExpoProcBoth() override { return PlBase::CallExpoProcBoth(); }

  private:
    CModel* model_ = nullptr;
};

}  // namespace vandrel
