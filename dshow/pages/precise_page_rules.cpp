/*
 * Shows and writes the bandwidth and the precise frame rate, whose limits are read from the
 * camera. SetUp fixes the bandwidth range and then reads the rest through Refresh; a bandwidth
 * move in OnSlider leads back into RefreshFrameRate.
 */
#include "dshow/pages/precise_page_rules.h"

#include <cwchar>

#include "vandrelcam.h"

namespace vandrel::pages {

using namespace precise_ids;

namespace {

std::wstring Tenths(int value) {
    wchar_t text[32];
    // The divisor is a double to keep the fraction: 305 gives "30.5".
    std::swprintf(text, 32, L"%.1f", value / 10.0);
    return text;
}

}  // namespace

void PrecisePageRules::SetUp() {
    view_.SetRange(kBandwidth, 1, 100);
    Refresh();
}

// A failed read leaves what the control showed: the bandwidth and the
// frame rate have no default of their own.
void PrecisePageRules::Refresh() {
    int32_t bandwidth = 0;
    if (camera_.get_Option(VANDRELCAM_OPTION_BANDWIDTH, &bandwidth) >= 0) {
        view_.SetText(kBandwidthLabel, std::to_wstring(bandwidth));
        view_.SetPosition(kBandwidth, bandwidth);
    }
    RefreshFrameRate();
}

void PrecisePageRules::RefreshFrameRate() {
    int32_t lowest = 1;
    camera_.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, &lowest);
    int32_t highest = 0;
    if (camera_.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, &highest) >= 0) {
        // The slider holds 16-bit positions.
        const int low = static_cast<uint16_t>(lowest), high = static_cast<uint16_t>(highest);
        // The range is set before the position further down, so that the rate is placed on the new
        // scale.
        view_.SetRange(kFrameRate, low, high);
        view_.SetText(kRangeLabel, L"[" + Tenths(low) + L", " + Tenths(high) + L"]");
    }
    int32_t rate = 0;
    if (camera_.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE, &rate) >= 0) {
        view_.SetText(kFrameRateLabel, Tenths(rate));
        view_.SetPosition(kFrameRate, rate);
    }
}

void PrecisePageRules::OnSlider(int slider, int position) {
    if (slider == kBandwidth) {
        view_.SetText(kBandwidthLabel, std::to_wstring(position));
        camera_.put_Option(VANDRELCAM_OPTION_BANDWIDTH, position);
        // The limits depend on the bandwidth, so they are read only after the new one is written.
        RefreshFrameRate();
    } else if (slider == kFrameRate) {
        camera_.put_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE, position);
        view_.SetText(kFrameRateLabel, Tenths(position));
    }
}

}  // namespace vandrel::pages
