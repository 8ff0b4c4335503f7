#pragma once
// Model26: the 4096 x 3288 colour model (16-bit register addresses and
// values), built in two hardware variants that the open tells apart once
// (vendor request 0x2E): clock set-up, speed table, exposure clock and
// readout window depend on the variant.
#include <atomic>

#include "models/driver/cmos_model_device.h"

namespace vandrel {

class CModel26 : public CmosModelDevice, public PlUsb<CModel26> {
  public:
    static constexpr uint8_t kReqVariant = 0x2E;
    static constexpr uint8_t kReqResolution = 0x2F;
    static constexpr uint16_t kInitialLineLength = 4500;
    static constexpr uint32_t kReadyGiveUpMs = 3000;

    CModel26(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    // The device open, then the variant question (a failed question is the
    // first variant, not a failed open).
    HRESULT OpenSequence();

    // Rows of the line length at the speed level's clock; a count beyond 16
    // bits stretches the line length on the sensor.
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    // Called while streaming below full resolution: the readout again.
    void SetBinSkipInternal(int32_t mode) override;

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // The second variant answered true.
    bool SecondVariant() const { return QueryVariant() != 0; }
    // The speed level's line length, and the one on the sensor now.
    uint16_t LineLength() const { return lineLength_.load(std::memory_order_relaxed); }
    uint16_t SensorLineLength() const { return sensorLineLength_.load(std::memory_order_relaxed); }

  private:
    uint16_t LineLengthOf(uint16_t level) const;
    HRESULT SetExposure(uint32_t us, uint16_t level);
    void WriteFullWindow();
    void StoreLineLength(uint16_t length);

    std::atomic<uint16_t> lineLength_{kInitialLineLength};
    std::atomic<uint16_t> sensorLineLength_{kInitialLineLength};
};

}  // namespace vandrel
