/*
 * Writes the heating slider's position to the camera and refreshes the slider on a reread code.
 */
#include "twain/panels/heating_rules.h"

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kHeatMax = 0x36;
constexpr uint32_t kHeat = 0x37;

}  // namespace

void HeatingRules::OnScroll(int id) {
    if (ICam* cam = camera(); cam && id == kLevel) cam->put_Option(kHeat, view().Position(kLevel));
}

void HeatingRules::OnCode(int code) {
    ICam* cam = camera();
    if (!cam || code != kCodeReread) return;
    int32_t highest = 0, level = 0;
    // Without a readable maximum the slider is disabled and keeps its old range; a later
    // successful reread enables it again.
    if (cam->get_Option(kHeatMax, &highest) < 0) return view().Enable(kLevel, false);
    view().Enable(kLevel, true);
    view().SetRange(kLevel, 0, highest);
    cam->get_Option(kHeat, &level);
    view().SetPosition(kLevel, level);
}

}  // namespace vandrel::twain
