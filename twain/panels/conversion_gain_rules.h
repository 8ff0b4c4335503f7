#pragma once
// The three forms of the conversion-gain panel: high/low, high/low/HDR and
// high/medium/low. Each radio stands for one value of option CG; a form acts
// only on the cameras whose model flags select it.
#include <cstdint>

#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

struct ConversionGainForm {
    int radioCount;
    int radios[3];
    int32_t values[3];  // option CG for each radio
    // The high-dynamic-range pixel formats grey the radios (code 16).
    bool formatGreys;
    bool (*active)(uint64_t modelFlags);
};

extern const ConversionGainForm kHighLowForm;
extern const ConversionGainForm kHighLowHdrForm;
extern const ConversionGainForm kHighMediumLowForm;

// Pixel formats 14 to 18 carry their own gain.
bool IsHighDynamicRangeFormat(int32_t pixelFormat);

class ConversionGainRules final : public PanelRules {
  public:
    ConversionGainRules(PanelDevice* device, ControlView& view, const ConversionGainForm& form)
        : PanelRules(device, view), form_(form) {}
    void OnCommand(int id, int notification) override;
    void OnCode(int code) override;

  private:
    // The open camera when this form applies to it.
    ICam* ActiveCamera() const;
    void ShowGain(ICam& cam);
    void GreyForFormat(ICam& cam);

    const ConversionGainForm& form_;
};

}  // namespace vandrel::twain
