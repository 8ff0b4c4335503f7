#pragma once
// Family B group L: Model10, Model11 and Model12 share one sensor register
// map (16-bit addresses and values, a 96 MHz pixel clock, full, 2 x 2 and
// 4 x 4 readout). One driver with per-model constants: the window's start
// offsets, the speed-dependent line-length base and the still timing. The
// line length follows the window and the speed level, so a speed change
// reaches the sensor with the next window write.
#include <atomic>

#include "models/driver/cmos_model_device.h"
#include "usb/model_ids.h"

namespace vandrel {

struct GroupLModel {
    modelids::Model model;
    // Sensor address of the window's first column and row, by resolution.
    uint16_t startX[3];
    uint16_t startY[3];
    // Added to twice the window width, by resolution and speed level 0..5.
    uint16_t lineBase[3][6];
    // Fixed line length and frame length of a still, by resolution.
    uint16_t stillLineLength[3];
    uint16_t stillFrameLength[3];
    // Bytes per bulk transfer at the full width (else 64 lines).
    uint32_t fullWidthTransfer;
    // Model12's gain codes (multiplier bands) instead of the doubling ones.
    bool multiplierGain;
    uint16_t initialLineLength;
};

// Null for a model outside the group.
const GroupLModel* GroupLModelOf(modelids::Model model);

class GroupLDevice : public CmosModelDevice {
  public:
    static constexpr uint32_t kPixelClock = 96;  // pixel clocks per µs
    static constexpr uint32_t kIdentityGiveUpMs = 3000;

    GroupLDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                 Implcfg* settings, ModelPipeline& pipeline);

    // Rows of the line length (twice it when binned below full resolution);
    // a count beyond 16 bits stretches the line length on the sensor.
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    // The new read mode reaches the sensor with the next window write.
    void SetBinSkipInternal(int32_t mode) override;
    // The window, read mode and line length of the region (all zero: the
    // whole frame) at the current resolution and speed; the exposure again.
    HRESULT SetRoiInternal(const DeviceRect& rect) override;
    // The pipeline's speed change: stored, written with the next window.
    HRESULT SetSpeed(uint16_t level, bool force) { return StoreSpeedForNextWindow(level, force); }

    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    const GroupLModel& Spec() const { return spec_; }
    // The line length of the window (exposures count in it) and the one on
    // the sensor now (longer while a long exposure stretches it).
    uint16_t LineLength() const { return lineLength_.load(std::memory_order_relaxed); }
    uint16_t SensorLineLength() const { return sensorLineLength_.load(std::memory_order_relaxed); }

  private:
    struct Readout {
        uint16_t readMode;
        uint16_t mode3016;
        uint16_t frameExtra;
    };
    Readout ReadoutOf(uint8_t resolution) const;
    void StoreLineLength(uint16_t length);

    const GroupLModel& spec_;
    // Written by whichever thread writes the window (the host's, the grab
    // thread's pending region, the pipeline thread's still switch).
    std::atomic<uint16_t> lineLength_;
    std::atomic<uint16_t> sensorLineLength_;
};

template <modelids::Model M>
class GroupLModelDevice : public GroupLDevice, public PlUsb<GroupLModelDevice<M>> {
  public:
    GroupLModelDevice(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                      ModelPipeline& pipeline)
        : GroupLDevice(M, identifier, info, settings, pipeline) {}
};

using CModel10 = GroupLModelDevice<modelids::kModel10>;
using CModel11 = GroupLModelDevice<modelids::kModel11>;
using CModel12 = GroupLModelDevice<modelids::kModel12>;

}  // namespace vandrel
