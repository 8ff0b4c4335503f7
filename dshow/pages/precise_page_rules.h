#pragma once
// The precise frame-rate page (dialog 147): the USB bandwidth in percent
// and the frame rate in tenths of a frame per second, whose range the
// camera gives for the present bandwidth, pixel format, sampling and
// low-noise mode.
#include "api/camera/camera_interfaces.h"
#include "dshow/pages/page_view.h"

namespace vandrel::pages {

inline constexpr int kPreciseDialog = 147;

namespace precise_ids {
inline constexpr int kBandwidth = 1445, kBandwidthLabel = 1450;
inline constexpr int kFrameRate = 1444, kFrameRateLabel = 1454, kRangeLabel = 1459;
}  // namespace precise_ids

class PrecisePageRules {
  public:
    PrecisePageRules(ICam& camera, PageView& view) : camera_(camera), view_(view) {}
    // Activation: the bandwidth range 1..100, then Refresh.
    void SetUp();
    // Activation, and the notices of format, sampling and low-noise changes.
    void Refresh();
    void OnSlider(int slider, int position);

  private:
    void RefreshFrameRate();

    ICam& camera_;
    PageView& view_;
};

}  // namespace vandrel::pages
