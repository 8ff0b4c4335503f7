#pragma once
// The heating panel: one slider from off to the model's highest level.
#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

class HeatingRules final : public PanelRules {
  public:
    enum : int { kLevel = 1444 };
    using PanelRules::PanelRules;
    void OnScroll(int id) override;
    void OnCode(int code) override;
};

}  // namespace vandrel::twain
