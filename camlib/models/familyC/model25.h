#pragma once
// Model25: the monochrome 1280 x 1024 model: small register numbers with
// 16-bit values on their own vendor requests (0x12 read, 0x13 write), one
// resolution, no stills; its frames are always the whole sensor.
#include "models/driver/cmos_model_device.h"

namespace vandrel {

class CModel25 : public CmosModelDevice, public PlUsb<CModel25> {
  public:
    static constexpr uint8_t kReqReadSensor = 0x12;
    static constexpr uint8_t kReqWriteSensor = 0x13;
    static constexpr uint32_t kFrameBytes = 1280 * 1024;

    CModel25(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    uint8_t GetReadRegReq() const override { return kReqReadSensor; }
    uint8_t GetWriteRegReq() const override { return kReqWriteSensor; }
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    // 1280 x 1024 bytes whatever the size and region asked for.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t, uint8_t, uint8_t) { return S_OK; }
};

}  // namespace vandrel
