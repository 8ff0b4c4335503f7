#pragma once
// The device part that the Sony-sensor models share: the construction
// values, the pipeline link, the line period last written, the ready wait
// of the open and the register writes of the exposure window and the gain.
// The model classes (Model21, Model22, Model23) derive from it and add
// their tables.
#include <cstdint>

#include "models/driver/model_constants.h"
#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "models/sony/sony_list.h"
#include "models/sony/sony_timing.h"
#include "usb/csony.h"
#include "usb/model_ids.h"

namespace vandrel {

// Construction values of Model21, Model22 and Model23; null for another model.
const ModelConstants* SonyConstantsOf(modelids::Model model);

namespace sony {
// The line period of a new device, 1/48 µs.
constexpr int32_t kInitialLinePeriod = 2320;
// The ready wait at open: the identity read every 100 ms (plus the model's
// own pause) until it shows the model's value, for at most 2000 ms.
constexpr uint32_t kReadyPollMs = 100;
constexpr uint32_t kReadyGiveUpMs = 2000;
}  // namespace sony

class SonyDevice : public CSonyCmos {
  public:
    SonyDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
               Implcfg* settings, ModelPipeline& pipeline);

    const ModelConstants& Constants() const { return constants_; }
    ModelPipeline& Pipeline() const { return pipeline_; }
    // The value last written to the line-period register.
    int32_t LinePeriod() const { return linePeriod_; }

  protected:
    // bOpenUSB with legacy initialisation, then the ready wait: the identity
    // register `identityReg` read until it shows `ready` (or at once with the
    // private flag that accepts any sensor); 0x8007001F after 2000 ms.
    // `extraPauseMs` is waited before each further read.
    HRESULT OpenAndWaitReady(uint16_t identityReg, uint16_t ready, uint32_t extraPauseMs);

    HRESULT WriteList(const sony::SonyList& list) {
        return WriteCtrlRegList(list.Words(), list.Size());
    }
    // Sensor register `reg` of page 0 <- data.
    HRESULT WriteSensor(uint8_t reg, uint8_t data);
    // SHS and VMAX as one list (Model21 and Model22).
    HRESULT WriteExposureWindow(const sony::ExposureWindow& window);
    // The gain code as two sensor writes.
    HRESULT WriteGain(uint16_t percent);
    // Stores the line period and writes its low 16 bits.
    HRESULT WriteLinePeriod(int32_t period);

    uint8_t Resolution() const { return ResolutionIndex(); }
    // Pixel data above 8 bits in the pipeline now.
    bool DeepPixels() const { return pipeline_.IsUshortPipeline(); }

    int32_t linePeriod_ = sony::kInitialLinePeriod;

  private:
    const ModelConstants& constants_;
    ModelPipeline& pipeline_;
};

}  // namespace vandrel
