#pragma once
// Model15: the 2592 x 1944 model of family B group S1 (8-bit register
// addresses, 16-bit values, a row count in two registers, a pixel clock
// chosen by the speed level through the clock generator).
#include <atomic>

#include "models/driver/cmos_model_device.h"

namespace vandrel {

class CModel15 : public CmosModelDevice, public PlUsb<CModel15> {
  public:
    CModel15(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    // Column edges to the resolution's column step, rows to even.
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    // The readout mode and blanking of the new switch, written at once.
    void SetBinSkipInternal(int32_t mode) override;
    HRESULT SetRoiInternal(const DeviceRect& rect) override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // The horizontal blanking and window width last written.
    int32_t HorizontalBlanking() const { return blanking_.load(std::memory_order_relaxed); }
    int32_t WindowWidth() const { return windowWidth_.load(std::memory_order_relaxed); }

  private:
    struct Readout {
        uint16_t factor, firstRow, firstColumn, mode, blanking;
    };
    Readout ReadoutOf(uint8_t resolution) const;
    HRESULT SetExposure(uint32_t us, uint16_t speed);
    HRESULT WriteFullWindow();

    // Written by whichever thread writes the window.
    std::atomic<int32_t> blanking_{0};
    std::atomic<int32_t> windowWidth_{0};
};

}  // namespace vandrel
