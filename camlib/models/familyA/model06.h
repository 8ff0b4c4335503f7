#pragma once
// Model06: the 2560 x 1922 direct-attached model of family A (8-bit register
// addresses, 20-bit exposure count).
#include "models/familyA/family_a.h"

namespace vandrel {

class CModel06 : public FamilyADevice, public PlUsb<CModel06> {
  public:
    CModel06(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    void SetBinSkipInternal(int32_t mode) override;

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
