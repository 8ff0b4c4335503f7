#pragma once
// The two sensor kinds behind the bridge: their exposure, gain and speed
// programming, readout window and the sensor part of the bring-up.
#include <atomic>

#include "models/bridge/bridge_device.h"

namespace vandrel {

// 16-bit addresses with 8-bit values (multi-byte quantities high byte first
// in consecutive registers): Model03, Model05, Model13, Model14, Model24.
class ByteSensorDevice : public BridgeDevice {
  public:
    static constexpr uint16_t kIdentity = 0x0577;
    static constexpr uint16_t kInitialLineLength = 5880;
    static constexpr uint16_t kMinLineLengthFull = 4600;
    static constexpr uint16_t kMinLineLength = 3000;

    ByteSensorDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                     Implcfg* settings, ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;

    // The line length and the window last written.
    uint16_t LineLength() const { return lineLength_.load(std::memory_order_relaxed); }
    uint16_t WindowWidth() const { return windowWidth_.load(std::memory_order_relaxed); }
    uint16_t WindowHeight() const { return windowHeight_.load(std::memory_order_relaxed); }

  protected:
    uint16_t ReadIdentity() override;
    uint16_t ExpectedIdentity() const override { return kIdentity; }
    bool BringUpAcceptsAnySensor() const override { return true; }
    void ProgramSensor(const Picture& picture, bool reapplyGain, Steps& steps) override;
    Picture RegionPicture(const DeviceRect& rect) const override;

  private:
    // The window of a w x h picture at (x, y), then the speed again (the line
    // length follows the width).
    HRESULT WriteWindow(const Picture& picture);

    // Written by whichever thread programs the sensor (the host's, the grab
    // thread's pending region, the pipeline thread's still switch).
    std::atomic<uint16_t> lineLength_{kInitialLineLength};
    std::atomic<uint16_t> windowWidth_;
    std::atomic<uint16_t> windowHeight_;
};

// 16-bit addresses and values: Model07, Model16.
class WordSensorDevice : public BridgeDevice {
  public:
    static constexpr uint16_t kIdentity = 0x0457;
    static constexpr uint16_t kInitialLineLength = 5880;
    static constexpr double kPixelClock = 191.325;  // pixel clocks per µs

    WordSensorDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                     Implcfg* settings, ModelPipeline& pipeline);

    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    // The new read mode reaches the sensor with the next region write.
    void SetBinSkipInternal(int32_t mode) override;

    // The line length last written, and the base the speed levels scale.
    uint16_t LineLength() const { return lineLength_.load(std::memory_order_relaxed); }
    uint16_t BaseLineLength() const { return baseLineLength_.load(std::memory_order_relaxed); }

  protected:
    uint16_t ReadIdentity() override;
    uint16_t ExpectedIdentity() const override { return kIdentity; }
    bool BringUpAcceptsAnySensor() const override { return false; }
    void ProgramSensor(const Picture& picture, bool reapplyGain, Steps& steps) override;
    // The x offset is the region's distance from the right edge.
    Picture RegionPicture(const DeviceRect& rect) const override;

  private:
    HRESULT WriteWindow(const Picture& picture);

    // Written by whichever thread programs the sensor.
    std::atomic<uint16_t> lineLength_{kInitialLineLength};
    std::atomic<uint16_t> baseLineLength_{kInitialLineLength};
};

}  // namespace vandrel
