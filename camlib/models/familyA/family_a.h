#pragma once
// Family A (Model01 to Model09): construction constants, the device part that
// the direct-attached models share, and the long-exposure stretch rule.
#include <cstdint>

#include "models/driver/cmos_model_device.h"
#include "usb/model_ids.h"

namespace vandrel {

constexpr uint32_t kFamilyAMaxExposureUs = 2000000;

using FamilyAConstants = ModelConstants;

// Constants of Model01 ... Model09; null for another model.
const FamilyAConstants* FamilyAConstantsOf(modelids::Model model);

// Long exposures on the 16-bit-address sensors: while the row count exceeds
// 16 bits, it is halved and the line length doubled.
struct StretchedRows {
    uint32_t rows;
    uint32_t lineLength;
};
StretchedRows StretchRows(uint64_t rows, uint32_t lineLength);

// The device part of a direct-attached family A model.
class FamilyADevice : public CmosModelDevice {
  public:
    FamilyADevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                  Implcfg* settings, ModelPipeline& pipeline);

    // The camera appends one byte to every frame (set at each start).
    bool FrameTrailer() const { return frameTrailer_ != 0; }

  protected:
    // Revisions above 2 append the trailer byte.
    void UpdateFrameTrailer() { frameTrailer_ = revision_ > 2 ? 1 : 0; }

    uint8_t frameTrailer_ = 0;
};

}  // namespace vandrel
