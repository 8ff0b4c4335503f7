#pragma once
// Model01: the 4096 x 3286 direct-attached model of family A in two hardware
// variants, told apart by the product id (the B variant is the row's second id).
#include "models/familyA/family_a.h"

namespace vandrel {

class CModel01 : public FamilyADevice, public PlUsb<CModel01> {
  public:
    static constexpr uint32_t kInitialLineLength = 4500;
    static constexpr uint32_t kIdentityGiveUpMs = 3000;
    // Vendor request that tells the B variant the sensor's line width.
    static constexpr uint8_t kReqLineWidth = 13;

    CModel01(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    void SetBinSkipInternal(int32_t mode) override;
    // 1 for the B variant.
    uint8_t QueryVariant() const override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    uint32_t LineLength() const { return lineLength_; }
    uint32_t SensorLineLength() const { return sensorLineLength_; }

  private:
    bool VariantB() const;
    HRESULT SetExposure(uint32_t us);
    HRESULT WriteWindow();
    HRESULT WaitForSensor();
    uint16_t StreamingResetValue() const;

    uint32_t lineLength_ = kInitialLineLength;
    uint32_t sensorLineLength_ = kInitialLineLength;  // last written to 0x300C
};

}  // namespace vandrel
