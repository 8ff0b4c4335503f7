#pragma once
// Model09: the USB 2 model of family A (1280 x 960 sensor, 16-bit registers),
// read from bulk endpoint 0x82.
#include "models/familyA/family_a.h"

namespace vandrel {

class CModel09 : public FamilyADevice, public PlUsb<CModel09> {
  public:
    CModel09(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

  private:
    HRESULT SetExposure(uint32_t us, uint16_t speed);
    HRESULT WriteWindow();
};

}  // namespace vandrel
