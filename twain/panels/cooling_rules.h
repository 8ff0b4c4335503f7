#pragma once
// The cooling panel: cooler switch, target temperature typed into an edit
// field and taken with Enter, fan slider, and the cooling power refreshed by
// a one-second timer.
#include <cstdint>
#include <string>

#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

// A typed target temperature in degrees Celsius, as tenths.
struct TargetTemperature {
    enum Kind { kEmpty, kInvalid, kOutOfRange, kValid } kind;
    int32_t tenths;
};
constexpr int32_t kLowestTargetTenths = -500, kHighestTargetTenths = 400;

// A decimal number with nothing after it; tenths truncated toward zero.
TargetTemperature ParseTargetTemperature(const std::wstring& text);

class CoolingRules final : public PanelRules {
  public:
    enum : int {
        kOn = 1036,
        kOff = 1038,
        kFan = 1445,
        kTarget = 1041,
        kSpareLine = 1453,
        kPowerLine = 1454,
    };
    static constexpr int kTimer = 1;

    using PanelRules::PanelRules;
    void OnInit() override;
    void OnCommand(int id, int notification) override;
    void OnScroll(int id) override;
    void OnTimer(int id) override;
    void OnEnter() override;
    void OnCode(int code) override;

  private:
    void ApplyTargetTemperature();
    void UpdateCoolingPower();
    void Reread();
};

}  // namespace vandrel::twain
