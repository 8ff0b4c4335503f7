#pragma once
// The tuning panels: dynamic defect-pixel correction (threshold and value
// packed in one option), denoise and sharpness (one slider each).
#include <cstdint>

#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

// DYNAMIC_DEFECT: threshold T in tenths (bits 16-31), value Z in hundredths
// (bits 0-15).
constexpr int32_t PackDynamicDefect(uint32_t threshold, uint32_t value) {
    return static_cast<int32_t>((threshold & 0xFFFF) << 16 | (value & 0xFFFF));
}
// SHARPENING with the strength replaced; radius and threshold (bits 16-31)
// stay as the camera has them.
constexpr int32_t WithSharpeningStrength(int32_t sharpening, uint32_t strength) {
    return static_cast<int32_t>((static_cast<uint32_t>(sharpening) & 0xFFFF0000u) |
                                (strength & 0xFFFF));
}

class DynamicDefectRules final : public PanelRules {
  public:
    enum : int {
        kThreshold = 1445,
        kValue = 1444,
        kDisable = 1092,
        kDefaults = 1101,
        kThresholdLabel = 1453,
        kValueLabel = 1454,
    };
    using PanelRules::PanelRules;
    void OnInit() override;
    void OnCommand(int id, int notification) override;
    void OnScroll(int id) override;
    void OnCode(int code) override;

  private:
    void Show(uint32_t threshold, uint32_t value);
    void Send(ICam& cam, uint32_t threshold, uint32_t value);
    int32_t Read(ICam& cam) const;
};

// Denoise and sharpness: a slider 0..maximum with its value label.
struct StrengthOption {
    uint32_t option;
    int maximum;
    bool probeFirst;  // read only when the null probe is not E_NOTIMPL
    bool keepsUpperBits;
};
extern const StrengthOption kDenoise;
extern const StrengthOption kSharpening;

class StrengthRules final : public PanelRules {
  public:
    enum : int { kSlider = 1445, kValueLabel = 1552, kMaximumLabel = 1548 };
    StrengthRules(PanelDevice* device, ControlView& view, const StrengthOption& option)
        : PanelRules(device, view), option_(option) {}
    void OnInit() override;
    void OnScroll(int id) override;
    void OnCode(int code) override;

  private:
    const StrengthOption& option_;
};

}  // namespace vandrel::twain
