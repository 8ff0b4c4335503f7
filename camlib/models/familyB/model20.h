#pragma once
// Model20: the 1280 x 960 model of family B group S2 (16-bit register
// addresses, 8-bit values; multi-byte quantities high byte first). It always
// reads the whole window of the resolution; its speed level sets the line
// length.
#include <atomic>
#include <cstddef>

#include "models/driver/cmos_model_device.h"

namespace vandrel {

constexpr size_t kModel20SensorTablePairs = 121;
extern const uint16_t kModel20SensorTable[kModel20SensorTablePairs * 2];

class CModel20 : public CmosModelDevice, public PlUsb<CModel20> {
  public:
    static constexpr uint16_t kInitialLineLength = 1800;
    // The exposure registers hold 12 bits of the row count.
    static constexpr uint32_t kMaxRows = 0xFFF;

    CModel20(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    // A count beyond 12 bits stretches the line length on the sensor.
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    // Whole frames whatever the region.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    // The window of the still's resolution, and of the video's after it.
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // The speed level's line length, and the one on the sensor now.
    uint16_t LineLength() const { return lineLength_.load(std::memory_order_relaxed); }
    uint16_t SensorLineLength() const { return sensorLineLength_.load(std::memory_order_relaxed); }

  private:
    HRESULT WriteLineLength(uint32_t length);
    HRESULT WriteWindowSize();

    std::atomic<uint16_t> lineLength_{kInitialLineLength};
    std::atomic<uint16_t> sensorLineLength_{kInitialLineLength};
};

}  // namespace vandrel
