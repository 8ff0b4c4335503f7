#pragma once
// Model02 and Model04: two direct-attached family A models on the same sensor
// programming (lists, formulas and sequences); their windows, line lengths and
// frame reads are data of each.
#include "models/familyA/family_a.h"

namespace vandrel {

struct Model0204Data;

class Model0204Device : public FamilyADevice, public PlUsb<Model0204Device> {
  public:
    static constexpr uint32_t kInitialLineLength = 14880;

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    void SetBinSkipInternal(int32_t mode) override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    uint32_t LineLength() const { return lineLength_; }
    uint32_t SensorLineLength() const { return sensorLineLength_; }

  protected:
    Model0204Device(const Model0204Data& data, const char* identifier,
                    const OrvixcamModelInfo* info, Implcfg* settings, ModelPipeline& pipeline);

  private:
    HRESULT SetExposure(uint32_t us, uint16_t speed);
    HRESULT WriteWindow();
    HRESULT WriteLineLength();

    const Model0204Data& data_;
    uint32_t lineLength_ = kInitialLineLength;
    uint32_t sensorLineLength_ = kInitialLineLength;  // last written to 0x300C
};

class CModel02 final : public Model0204Device {
  public:
    CModel02(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);
};

class CModel04 final : public Model0204Device {
  public:
    CModel04(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);
};

}  // namespace vandrel
