#pragma once
// Model08: the 2048 x 1534 direct-attached model of family A; its line length
// is kept in twice the sensor's unit.
#include "models/familyA/family_a.h"

namespace vandrel {

class CModel08 : public FamilyADevice, public PlUsb<CModel08> {
  public:
    static constexpr uint32_t kInitialLineLength = 2300;

    CModel08(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    uint32_t LineLength() const { return lineLength_; }
    uint32_t SensorLineLength() const { return sensorLineLength_; }

  private:
    HRESULT SetExposure(uint32_t us, uint16_t speed);
    HRESULT WriteWindow();
    HRESULT WriteLineLength();

    uint32_t lineLength_ = kInitialLineLength;        // twice the sensor's unit
    uint32_t sensorLineLength_ = kInitialLineLength;  // as last written (same unit)
};

}  // namespace vandrel
