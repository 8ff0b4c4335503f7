#pragma once
// The speed page (dialog 145): one slider over the camera's speed levels,
// for cameras without the bandwidth option.
#include "api/camera/camera_interfaces.h"
#include "dshow/pages/page_view.h"

namespace vandrel::pages {

inline constexpr int kSpeedDialog = 145;
inline constexpr int kSpeedSlider = 1445;

class SpeedPageRules {
  public:
    SpeedPageRules(ICam& camera, PageView& view) : camera_(camera), view_(view) {}
    // Activation: the range 0 .. the highest level, then Refresh.
    void SetUp();
    void Refresh();
    void OnSlider(int slider, int position);

  private:
    ICam& camera_;
    PageView& view_;
};

}  // namespace vandrel::pages
