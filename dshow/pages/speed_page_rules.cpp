#include "dshow/pages/speed_page_rules.h"

namespace vandrel::pages {

void SpeedPageRules::SetUp() {
    // get_MaxSpeed answers the highest level itself, not a status.
    view_.SetRange(kSpeedSlider, 0, static_cast<int>(camera_.get_MaxSpeed()));
    Refresh();
}

void SpeedPageRules::Refresh() {
    uint16_t speed = 0;
    if (camera_.get_Speed(&speed) >= 0) view_.SetPosition(kSpeedSlider, speed);
}

void SpeedPageRules::OnSlider(int slider, int position) {
    if (slider == kSpeedSlider) camera_.put_Speed(static_cast<uint16_t>(position & 0xFF));
}

}  // namespace vandrel::pages
