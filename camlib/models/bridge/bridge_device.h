#pragma once
// The device part of the cameras whose sensor sits behind the bridge chip
// (Model03, Model05, Model07, Model13, Model14, Model16, Model24). The bridge
// is configured with its own registers, told the picture size it passes and
// switched between its states; it crops the sensor's output to the region.
// Every change of resolution, still switch or region re-initialises the whole
// chain: bridge, sensor identity, sensor tables, readout window.
//
// BridgeDevice holds what both sensor kinds share; ByteSensorDevice and
// WordSensorDevice (bridge_sensors.h) add each kind's sensor programming.
#include <array>
#include <cstdint>

#include "models/bridge/bridge_tables.h"
#include "models/driver/model_constants.h"
#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "usb/c2630.h"
#include "usb/model_ids.h"

namespace vandrel {

enum class BridgeSensorKind : uint8_t {
    kByteRegisters,  // 16-bit addresses, 8-bit values; identity 0x0577
    kWordRegisters,  // 16-bit addresses, 16-bit values; identity 0x0457
};

// Line length of the first kind at one resolution and speed level:
// perColumn x window width + offset.
struct LineLengthRule {
    uint16_t perColumn;
    uint16_t offset;
};
// By resolution index (0..2) and speed level (0..2).
using LineLengthTable = LineLengthRule[3][3];

// What tells one bridge model from another.
struct BridgeModel {
    modelids::Model model;
    BridgeSensorKind kind;
    // First kind: the sensor's start column and row of the picture by resolution.
    uint16_t startX[3];
    uint16_t startY[3];
    // First kind: rows = (168 t + L / 2) / L instead of trunc(c t / L), c by link.
    bool roundedRows;
    const LineLengthTable* lineLengthUsb2;
    const LineLengthTable* lineLengthUsb3;
    // Second kind: the first row of the picture at resolution 0.
    uint16_t firstRowAtFullResolution;
};

// The bridge model's description and construction values; null for a model
// that is not on the bridge.
const BridgeModel* BridgeModelOf(modelids::Model model);
const ModelConstants* BridgeConstantsOf(modelids::Model model);

namespace bridge {
constexpr uint32_t kTransferBytes = 0x80000;
constexpr uint16_t kIdentityPollMs = 100;
constexpr uint32_t kIdentityGiveUpMs = 2000;
}  // namespace bridge

class BridgeDevice : public C2630 {
  public:
    BridgeDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                 Implcfg* settings, ModelPipeline& pipeline);

    const BridgeModel& Spec() const { return spec_; }
    const ModelConstants& Constants() const { return constants_; }
    ModelPipeline& Pipeline() const { return pipeline_; }
    // The bridge set-up this device writes (its kind's and link's values).
    const std::array<uint16_t, bridge::kBridgeTablePairs * 2>& BridgeTable() const {
        return bridgeTable_;
    }

    // The open of the pipeline adapter.
    HRESULT OpenSequence();
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;

    // Left and right to multiples of 8, top and bottom to even rows; all
    // zero is the whole frame; at least 320 x 32, grown towards the side
    // with more room.
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    // Reprogrammes the whole chain for the region (aligned already). The
    // identity wait's time-out, or the first failing step, is returned.
    HRESULT SetRoiInternal(const DeviceRect& rect) override;

    // Camera-object hooks.
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera() { return S_OK; }
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

  protected:
    // A picture of the current resolution: its size and where it lies (the
    // offset's meaning is the kind's: the first kind counts columns from the
    // left edge, the second from the right).
    struct Picture {
        uint16_t width;
        uint16_t height;
        int32_t x;
        int32_t y;
    };

    // Steps of a sequence: either stopping at the first failure (the sensor
    // bring-up) or running to the end and keeping the first failure (the
    // region write, which must not report a success it did not have).
    class Steps {
      public:
        explicit Steps(bool stopAtFailure) : stopAtFailure_(stopAtFailure) {}
        // Records a step's result; false when the sequence must stop.
        bool Run(HRESULT hr) {
            last_ = hr;
            if (hr < 0 && failure_ >= 0) failure_ = hr;
            return !(stopAtFailure_ && failure_ < 0);
        }
        bool Failed() const { return failure_ < 0; }
        // The first failure, else the last step's result.
        HRESULT Result() const { return failure_ < 0 ? failure_ : last_; }

      private:
        bool stopAtFailure_;
        HRESULT failure_ = S_OK;
        HRESULT last_ = S_OK;
    };

    // ---- The sensor kind's part ----
    // The identity the sensor shows now; 0 when it cannot be read.
    virtual uint16_t ReadIdentity() = 0;
    virtual uint16_t ExpectedIdentity() const = 0;
    // The private flag that accepts any sensor also ends the bring-up's wait.
    virtual bool BringUpAcceptsAnySensor() const = 0;
    // The sensor's steps after its identity was seen, ending with the
    // stream switched on; `reapplyGain` for a region write.
    virtual void ProgramSensor(const Picture& picture, bool reapplyGain, Steps& steps) = 0;
    // The picture of an aligned region (all zero: the whole frame).
    virtual Picture RegionPicture(const DeviceRect& rect) const = 0;

    // The whole frame of the current resolution.
    Picture FullPicture() const;
    // Reads the identity every 100 ms (the first read after 100 ms) until it
    // shows; 0x8007001F once more than 2000 ms have passed. With
    // `acceptAnySensor` the first read ends the wait whatever it shows.
    HRESULT WaitForIdentity(bool acceptAnySensor);
    // Format, configured state and bridge set-up for a w x h picture.
    void ProgramBridge(uint16_t width, uint16_t height, Steps& steps);
    HRESULT WriteSensorList(const uint16_t* list, size_t words) {
        return WriteRegList(list, static_cast<uint32_t>(words));
    }
    template <size_t N>
    HRESULT WriteSensorList(const uint16_t (&list)[N]) {
        return WriteSensorList(list, N);
    }
    template <size_t N>
    HRESULT WriteBridgeList(const uint16_t (&list)[N]) {
        return bWrite2630(list, static_cast<uint32_t>(N));
    }
    uint8_t Resolution() const { return ResolutionIndex(); }

  private:
    // The bring-up of the current resolution (start and still switch).
    HRESULT ProgramBridgeSensor();

    const BridgeModel& spec_;
    const ModelConstants& constants_;
    ModelPipeline& pipeline_;
    std::array<uint16_t, bridge::kBridgeTablePairs * 2> bridgeTable_;
};

}  // namespace vandrel
