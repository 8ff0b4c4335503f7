#pragma once
// The status panel: total frames, frame rate and sensor temperature, read
// once a second.
#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

class StatusRules final : public PanelRules {
  public:
    enum : int { kTotalLine = 1453, kRateLine = 1454, kTemperatureLine = 1182 };
    static constexpr int kTimer = 1;
    using PanelRules::PanelRules;
    void OnInit() override;
    void OnTimer(int id) override;
    void OnCode(int code) override;

  private:
    void UpdateStatusTexts();
};

}  // namespace vandrel::twain
