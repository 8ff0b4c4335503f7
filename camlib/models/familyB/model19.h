#pragma once
// Model19: the 1280 x 1024 model of family B group S2. Its sensor registers
// travel on their own vendor requests (0x12 read, 0x13 write) behind a page
// register (0xF0, page 0 kept selected); the speed level is a request of
// its own. It always reads the whole window of the resolution.
#include "models/driver/cmos_model_device.h"

namespace vandrel {

class CModel19 : public CmosModelDevice, public PlUsb<CModel19> {
  public:
    static constexpr uint8_t kReqReadSensor = 0x12;
    static constexpr uint8_t kReqWriteSensor = 0x13;
    // The speed request: value 1, 2 or 3 for the levels 0, 1, 2 and above.
    static constexpr uint8_t kReqSpeed = 0x0A;

    CModel19(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    uint8_t GetReadRegReq() const override { return kReqReadSensor; }
    uint8_t GetWriteRegReq() const override { return kReqWriteSensor; }
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    // Whole frames whatever the region.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    // The readout of the still's resolution, and of the video's after it.
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

  private:
    HRESULT WriteReadout();
};

}  // namespace vandrel
