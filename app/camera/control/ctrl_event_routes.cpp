/*
 * Carries a camera event into the parameter panels: a table pairs a code with a small function,
 * and routeEventToPanels runs the function of the matching row with the current panels and the
 * event's value. Events that only set one control share the valueRow template, while those that
 * reach several panels or convert the value have a function of their own. A target may be null, so
 * the pointer is tested before a call is made on it. The two exposure time functions at the end
 * are called directly by the control panel and not through the table.
 */
#include "camera/control/ctrl_event_routes.h"

#include "panels/capture/capture_panel.h"
#include "panels/color_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/white_balance/wb_panel.h"

namespace {

// A setter taking (value, min, max): an event's (value, 0, 0) leaves the
// control's range as it is.
template <typename Panel, typename Owner, typename Arg>
void setKeepingRange(Panel* panel, void (Owner::*setter)(Arg, Arg, Arg), int value) {
    // The null test sits here so that a pointer can be passed straight from the targets. Owner is
    // deduced apart from Panel, so a setter inherited from a base class of the panel fits too.
    if (panel) (panel->*setter)(static_cast<Arg>(value), 0, 0);
}

// Both arguments are fixed at compile time, so each instance is a plain function that a row can
// point to. With the field color and the setter setHueValue, a value of 20 becomes setHueValue(20,
// 0, 0) on the colour panel.
template <auto field, auto setter>
void valueRow(const ZxEventTargets& t, int value) {
    setKeepingRange(t.*field, setter, value);
}

// The box is unticked as well as disabled, so it does not stay ticked while locked.
// onDfcCaptureCallback enables it again after a capture that leaves the correction ready.
void darkFieldLost(const ZxEventTargets& t, int) {
    if (!t.darkField) return;
    t.darkField->setCheckBoxChecked(false);
    t.darkField->setCheckBoxEnabled(false);
}

void autoExposure(const ZxEventTargets& t, int value) {
    if (t.exposure) t.exposure->setAutoExp(value != 0);
    if (t.capture) t.capture->setAutoExp(value != 0);
}

void exposureTarget(const ZxEventTargets& t, int value) {
    setKeepingRange(t.exposure, &ZxExpPanel::setTargetValue, value);
    setKeepingRange(t.capture, &ZxCapturePanel::setExpTgtValue, value);
}

void lowLight(const ZxEventTargets& t, int value) {
    if (t.exposure) t.exposure->setLLC(value != 0);
}

void gainLabel(const ZxEventTargets& t, int value) {
    if (t.exposure) t.exposure->setGainLabel(value);
    if (t.capture) t.capture->setExpGainLabel(value);
}

// Sets the gain control on both panels and then the label, whereas the label's own event goes to
// gainLabel alone and leaves the controls where they are.
void gain(const ZxEventTargets& t, int value) {
    setKeepingRange(t.exposure, &ZxExpPanel::setGainValue, value);
    setKeepingRange(t.capture, &ZxCapturePanel::setExpGainValue, value);
    gainLabel(t, value);
}

void autoWhiteBalance(const ZxEventTargets& t, int value) {
    if (t.whiteBalance) t.whiteBalance->setAutoWB(value);
}

// 0 manual gains, 1 automatic, 2 from the region; any other mode changes
// nothing.
void whiteBalanceMode(const ZxEventTargets& t, int value) {
    ZxWBPanel* wb = t.whiteBalance;
    if (!wb || value < 0 || value > 2) return;
    wb->enableWBB(value == 0);
    wb->enableWBR(value == 0);
    if (value == 1) {
        wb->enableBtns(false);
        return;
    }
    // Modes 0 and 2 each enable one of these two buttons and disable the other; mode 1 has already
    // returned with enableBtns(false).
    wb->enableBtnDft(value == 0);
    wb->enableBtnPush(value == 2);
}

void histogramMode(const ZxEventTargets& t, int value) {
    if (t.histogram) t.histogram->setHistMode(value);
}

// The channel travels in the value's low byte.
void histogramChannel(const ZxEventTargets& t, int value) {
    // Higher bytes are dropped: 0x0102 selects channel 2.
    if (t.histogram) t.histogram->setHistogramChannel(static_cast<uchar>(value & 0xff));
}

void lightFrequency(const ZxEventTargets& t, int value) {
    if (t.power) t.power->setChecked(value, true);
}

void subSampling(const ZxEventTargets& t, int value) {
    if (t.sampling) t.sampling->setSubSampleMode(value, true);
}

void triggerFinished(const ZxEventTargets& t, int) {
    if (t.capture) t.capture->triggerDone();
}

// Event 32: the panel named by the value is drawn again.
void redrawPanel(const ZxEventTargets& t, int value) {
    // The position in this array is the event's value, 0 for capture up to 4 for misc, so
    // reordering it changes which panel is drawn.
    QWidget* const panels[] = {t.capture, t.exposure, t.whiteBalance, t.color, t.misc};
    if (value < 0 || value >= int(std::size(panels)) || !panels[value]) return;
    panels[value]->repaint();
}

}  // namespace

// kEventRouteCount must match the number of rows: one row too many does not compile, and one too
// few leaves an entry with code 0 and a null function that the search could call.
const std::array<ZxEventRoute, kEventRouteCount> kEventRoutes = {{
    {EventDfcLost, &darkFieldLost},
    {EventAutoExposure, &autoExposure},
    {EventAutoExpoTarget, &exposureTarget},
    {EventLowLight, &lowLight},
    {EventGainLabel, &gainLabel},
    {EventGain, &gain},
    {EventAutoWhiteBalance, &autoWhiteBalance},
    {EventWhiteBalanceMode, &whiteBalanceMode},
    {EventTint, &valueRow<&ZxEventTargets::whiteBalance, &ZxWBPanel::setTintValue>},
    {EventTemperature, &valueRow<&ZxEventTargets::whiteBalance, &ZxWBPanel::setTempValue>},
    {EventRedGain, &valueRow<&ZxEventTargets::whiteBalance, &ZxWBPanel::setWBRValue>},
    {EventGreenGain, &valueRow<&ZxEventTargets::whiteBalance, &ZxWBPanel::setWBGValue>},
    {EventBlueGain, &valueRow<&ZxEventTargets::whiteBalance, &ZxWBPanel::setWBBValue>},
    {EventHue, &valueRow<&ZxEventTargets::color, &ZxColorPanel::setHueValue>},
    {EventSaturation, &valueRow<&ZxEventTargets::color, &ZxColorPanel::setSatValue>},
    {EventGamma, &valueRow<&ZxEventTargets::color, &ZxColorPanel::setGammaValue>},
    {EventContrast, &valueRow<&ZxEventTargets::color, &ZxColorPanel::setContValue>},
    {EventBrightness, &valueRow<&ZxEventTargets::color, &ZxColorPanel::setBriValue>},
    {EventColorMode, &histogramMode},
    {EventHistogramChannel, &histogramChannel},
    {EventLightFrequency, &lightFrequency},
    {EventBinning, &subSampling},
    {EventSharpness, &valueRow<&ZxEventTargets::misc, &ZxMiscPanel::setSharpnessValue>},
    {EventDenoise, &valueRow<&ZxEventTargets::misc, &ZxMiscPanel::setDenoiseValue>},
    {EventTriggerFinished, &triggerFinished},
    {EventRedrawPanel, &redrawPanel},
}};

// True means that the code has a row, even if the panel concerned is null and nothing was shown.
// The search stops at the first match, so a second row with the same code would not run.
bool routeEventToPanels(eEvent code, int value, const ZxEventTargets& targets) {
    for (const ZxEventRoute& route : kEventRoutes) {
        if (route.code != code) continue;
        route.apply(targets, value);
        return true;
    }
    return false;
}

void showExpTimeLabel(const ZxEventTargets& targets, unsigned time) {
    if (targets.exposure) targets.exposure->setExpTimeLabel(time);
    if (targets.capture) targets.capture->setExpTimeLabel(time);
}

// The caller supplies the slider position because the mapping from time to position belongs to the
// camera, which is not known here.
void showExpTime(const ZxEventTargets& targets, unsigned time, int sliderPosition) {
    setKeepingRange(targets.exposure, &ZxExpPanel::setExpTimeValue, sliderPosition);
    setKeepingRange(targets.capture, &ZxCapturePanel::setExpTimeValue, sliderPosition);
    showExpTimeLabel(targets, time);
}
