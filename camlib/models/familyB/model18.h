#pragma once
// Model18: the 1600 x 1200 model of family B group S2. It shares Model17's
// sensor register map but always reads the whole window of the resolution;
// its speed level sets the pixel clock and blanking at once.
#include "models/driver/cmos_model_device.h"
#include "models/familyB/row_count.h"

namespace vandrel {

class CModel18 : public CmosModelDevice, public PlUsb<CModel18> {
  public:
    CModel18(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    // Whole frames whatever the region.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

  private:
    HRESULT SetExposure(uint32_t us, uint16_t speed);
    HRESULT WriteFullWindow();

    RowCountRegisters rows_;
};

}  // namespace vandrel
