#pragma once
// Model17: the 2048 x 1536 model of family B group S1 (8-bit register
// addresses, 16-bit values). Its pixel clock and blanking follow the
// resolution and speed level and are written with the window, so a speed
// change reaches the sensor with the next window write.
#include <atomic>

#include "models/driver/cmos_model_device.h"
#include "models/familyB/row_count.h"

namespace vandrel {

class CModel17 : public CmosModelDevice, public PlUsb<CModel17> {
  public:
    CModel17(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    // Column edges to the resolution's column step, rows to even.
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    HRESULT SetRoiInternal(const DeviceRect& rect) override;
    // The pipeline's speed change: stored, written with the next window.
    HRESULT SetSpeed(uint16_t level, bool force) { return StoreSpeedForNextWindow(level, force); }

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // The horizontal blanking and the width the exposure counts with.
    uint16_t HorizontalBlanking() const { return blanking_.load(std::memory_order_relaxed); }
    uint16_t WindowWidth() const { return windowWidth_.load(std::memory_order_relaxed); }

  private:
    HRESULT SetExposure(uint32_t us, uint16_t speed);

    // Written by whichever thread writes the window.
    std::atomic<uint16_t> blanking_{0};
    std::atomic<uint16_t> windowWidth_{0};
    RowCountRegisters rows_;
};

}  // namespace vandrel
