#pragma once
// The device part shared by the models whose sensor the camera reaches
// directly (CCmos): the model's construction values and pipeline, the open
// of the pipeline adapter, register lists, the region hand-over at start,
// the speed level that reaches the sensor with the next window write, and
// the bounded wait for the sensor's identity.
#include <cstdint>
#include <initializer_list>

#include "models/driver/frame_bytes.h"
#include "models/driver/model_constants.h"
#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "usb/ccmos.h"
#include "usb/register_list.h"

namespace vandrel {

// How a start waits for its sensor: read `reg` until (value & mask) equals
// `expected`, `pollMs` between reads, giving up with 0x8007001F once more
// than `giveUpMs` have passed. With `anySensorByFlag` the private flag
// 0x80000 ends the wait at the first read, whatever the sensor shows.
struct SensorIdentityWait {
    uint16_t reg;
    uint16_t mask;
    uint16_t expected;
    uint32_t pollMs;
    uint32_t giveUpMs;
    bool anySensorByFlag;
};

// A row count that fits a register of `maxRows`: while it does not, it is
// halved and the line length doubled (as long as that fits 16 bits); what
// still does not fit is clamped, so a long exposure never wraps to a short one.
struct FittedRows {
    uint32_t rows;
    uint32_t lineLength;
};
FittedRows FitRows(uint64_t rows, uint32_t lineLength, uint32_t maxRows);

class CmosModelDevice : public CCmos {
  public:
    CmosModelDevice(const ModelConstants& constants, const char* identifier,
                    const OrvixcamModelInfo* info, Implcfg* settings, ModelPipeline& pipeline);

    const ModelConstants& Constants() const { return constants_; }
    ModelPipeline& Pipeline() const { return pipeline_; }
    // The open of the pipeline adapter: bOpenUSB with the model's legacy
    // initialisation, and the model's pause after a good open.
    HRESULT OpenSequence();

  protected:
    // (register, value) pairs with the pause rule, stopping at a failure.
    HRESULT WriteList(std::initializer_list<uint16_t> pairs) {
        return WriteRegList(pairs.begin(), static_cast<uint32_t>(pairs.size()));
    }
    HRESULT WriteList(const uint16_t* list, size_t words) {
        return WriteRegList(list, static_cast<uint32_t>(words));
    }
    template <size_t N>
    HRESULT WriteList(const uint16_t (&list)[N]) {
        return WriteRegList(list, static_cast<uint32_t>(N));
    }
    uint8_t Resolution() const { return ResolutionIndex(); }
    // A region's window at the current resolution: all zero is the whole frame.
    struct RegionWindow {
        int32_t x, y, width, height;
    };
    RegionWindow WindowOf(const DeviceRect& rect) const;

    // The stored region (all zero: the whole frame) written through
    // bWriteRoi, the pending-region byte cleared; the window write's result.
    HRESULT WriteStoredRegion();
    // The speed change of the models whose line length follows the window:
    // the level is stored and reaches the sensor with the next window write.
    // 1 when the level is unchanged and not forced.
    HRESULT StoreSpeedForNextWindow(uint16_t level, bool force);
    HRESULT WaitForSensorIdentity(const SensorIdentityWait& wait, const char* tag);

  private:
    const ModelConstants& constants_;
    ModelPipeline& pipeline_;
};

// Keeps the first failure of a sequence whose steps all run: a window write
// that failed must not look like a success.
class FirstFailure {
  public:
    HRESULT operator()(HRESULT hr) {
        if (hr < 0 && failure_ >= 0) failure_ = hr;
        return hr;
    }
    bool Failed() const { return failure_ < 0; }
    // The first failure, else `otherwise`.
    HRESULT Or(HRESULT otherwise) const { return failure_ < 0 ? failure_ : otherwise; }

  private:
    HRESULT failure_ = S_OK;
};

}  // namespace vandrel
