/*
 * Carries a camera event's code and value to the panel concerned. routeEventToPanels looks the
 * code up in kEventRoutes and calls the function stored there, which tests its panel pointer
 * before use, so an absent panel is passed over.
 */
#include "camera/ctrl_event_routes.h"

#include "panels/capture_panel.h"
#include "panels/color_panel.h"
#include "panels/exp_panel.h"
#include "panels/misc_panel.h"
#include "panels/wb_panel.h"

namespace {

// Colour setters leave the range as it is with 0, 0.
template <void (ZxColorPanel::*setter)(unsigned, unsigned, unsigned)>
void toColor(const ZxEventTargets& t, int value) {
    // With the setter as a template argument, each instance is an ordinary function whose address
    // fits the route table.
    if (t.color) (t.color->*setter)(static_cast<unsigned>(value), 0, 0);
}

void autoExposure(const ZxEventTargets& t, int value) {
    if (t.capture) t.capture->setAutoExp(value != 0);
}
void exposureTarget(const ZxEventTargets& t, int value) {
    if (t.capture) t.capture->setExpTgtValue(value, 0, 0);
}
void gainLabel(const ZxEventTargets& t, int value) {
    if (t.capture) t.capture->setExpGainLabel(value);
}
// Moves the control and its label together, whereas gainLabel changes the label only.
void gain(const ZxEventTargets& t, int value) {
    if (!t.capture) return;
    t.capture->setExpGainValue(value, 0, 0);
    t.capture->setExpGainLabel(value);
}
void triggerFinished(const ZxEventTargets& t, int) {
    if (t.capture) t.capture->triggerDone();
}

// Event 32: the panel named by the value is drawn again.
void redrawPanel(const ZxEventTargets& t, int value) {
    // The position is the event's value, so the order is fixed: 0 is capture, 2 is white balance,
    // 4 is misc. A value of -1 or 5, or an absent panel, does nothing.
    QWidget* const panels[] = {t.capture, t.exposure, t.whiteBalance, t.color, t.misc};
    if (value < 0 || value >= int(std::size(panels)) || !panels[value]) return;
    panels[value]->repaint();
}

}  // namespace

const std::array<ZxEventRoute, 11> kEventRoutes = {{
    {EventAutoExposure, &autoExposure},
    {EventAutoExpoTarget, &exposureTarget},
    {EventGainLabel, &gainLabel},
    {EventGain, &gain},
    {EventHue, &toColor<&ZxColorPanel::setHueValue>},
    {EventSaturation, &toColor<&ZxColorPanel::setSatValue>},
    {EventGamma, &toColor<&ZxColorPanel::setGammaValue>},
    {EventContrast, &toColor<&ZxColorPanel::setContValue>},
    {EventBrightness, &toColor<&ZxColorPanel::setBriValue>},
    {EventTriggerFinished, &triggerFinished},
    {EventRedrawPanel, &redrawPanel},
}};

bool routeEventToPanels(eEvent code, int value, const ZxEventTargets& targets) {
    for (const ZxEventRoute& route : kEventRoutes) {
        if (route.code != code) continue;
        route.apply(targets, value);
        // True means that the code has a route, even if the panel was absent and nothing changed.
        return true;
    }
    return false;
}
