#pragma once
// Family A (Model01 to Model09): construction constants, the device part that
// the direct-attached models share, and the long-exposure stretch rule.
#include <cstdint>
#include <initializer_list>

#include "models/driver/model_constants.h"
#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "usb/ccmos.h"
#include "usb/model_ids.h"
#include "usb/register_list.h"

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
class FamilyADevice : public CCmos {
  public:
    FamilyADevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                  Implcfg* settings, ModelPipeline& pipeline);

    const FamilyAConstants& Constants() const { return constants_; }
    ModelPipeline& Pipeline() const { return pipeline_; }
    // The open of the pipeline adapter.
    HRESULT OpenSequence();
    // The camera appends one byte to every frame (set at each start).
    bool FrameTrailer() const { return frameTrailer_ != 0; }

  protected:
    // (register, value) pairs with the pause rule, stopping at a failure.
    HRESULT WriteList(std::initializer_list<uint16_t> pairs) {
        return WriteRegList(pairs.begin(), static_cast<uint32_t>(pairs.size()));
    }
    template <size_t N>
    HRESULT WriteList(const uint16_t (&list)[N]) {
        return WriteRegList(list, static_cast<uint32_t>(N));
    }
    // Revisions above 2 append the trailer byte.
    void UpdateFrameTrailer() { frameTrailer_ = revision_ > 2 ? 1 : 0; }
    uint8_t Resolution() const { return ResolutionIndex(); }

    uint8_t frameTrailer_ = 0;

  private:
    const FamilyAConstants& constants_;
    ModelPipeline& pipeline_;
};

}  // namespace vandrel
