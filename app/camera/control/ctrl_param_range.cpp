/*
 * Copies the open camera's current parameter slots into whichever panels the caller supplies.
 * setPanelRanges is the entry point: it tests each panel pointer and gives the panels with several
 * controls to a helper of their own, which sets enabled states first and then values with their
 * ranges. All of it reads the same curParams through const references, so the stored parameters
 * are not changed here. Exposure time is not copied plainly: the camera first converts it to
 * slider positions.
 */
#include "camera/control/ctrl_param_range.h"

#include "camera/base/camera.h"
#include "panels/bitdepth_panel.h"
#include "panels/chroma_panel.h"
#include "panels/cooling_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/white_balance/wb_panel.h"

namespace {

// A setter taking (value, min, max) with the slot's own three.
template <typename Panel, typename Owner, typename Arg>
void setFromSlot(Panel& panel, void (Owner::*setter)(Arg, Arg, Arg), const stParam& slot) {
    (panel.*setter)(static_cast<Arg>(slot.value), static_cast<Arg>(slot.minimum),
                    static_cast<Arg>(slot.maximum));
}

// Takes the camera as well as its parameters, because the ends and the position of the time slider
// come from the camera's own conversion.
void setExposure(ZxExpPanel& exposure, ZxCamera& camera, long long exposureLimit) {
    const CameraParam& p = camera.curParams;
    const bool autoExp = p.autoExp.value != 0;
    exposure.expTimeEditable = p.expTimeEntry.enabled;
    // Both conditions are needed: with automatic exposure off the target control is disabled even
    // if the camera's slot for it is enabled.
    exposure.enableTarget(autoExp && p.expTarget.enabled);
    exposure.enableExpTime(p.expTime.enabled);
    exposure.enableGain(p.expGain.enabled);
    exposure.enableLLC(p.expComp.enabled);
    exposure.enableAE(p.autoExp.enabled);
    int lo = 0, hi = 0;
    // The upper end comes from exposureLimit, not from the slot's maximum. lo and hi are slider
    // positions, so the value must pass through real2Slider to match them, while the label gets
    // the unconverted time.
    camera.getExpSliderRange(p.expTime.minimum, exposureLimit, &lo, &hi);
    setFromSlot(exposure, &ZxExpPanel::setTargetValue, p.expTarget);
    exposure.setExpTimeValue(camera.real2Slider(p.expTime.value), lo, hi);
    exposure.setExpTimeLabel(unsigned(p.expTime.value));
    setFromSlot(exposure, &ZxExpPanel::setGainValue, p.expGain);
    exposure.setAutoExp(autoExp);
    exposure.setLLC(p.expComp.value != 0);
}

void setWhiteBalance(ZxWBPanel& wb, const CameraParam& p) {
    wb.enableAWB(p.autoWb.enabled);
    wb.enableTemp(p.wbTemp.enabled);
    wb.enableTint(p.wbTint.enabled);
    wb.enableWBR(p.wbR.enabled);
    wb.enableWBG(p.wbG.enabled);
    wb.enableWBB(p.wbB.enabled);
    setFromSlot(wb, &ZxWBPanel::setTempValue, p.wbTemp);
    setFromSlot(wb, &ZxWBPanel::setTintValue, p.wbTint);
    setFromSlot(wb, &ZxWBPanel::setWBRValue, p.wbR);
    setFromSlot(wb, &ZxWBPanel::setWBGValue, p.wbG);
    setFromSlot(wb, &ZxWBPanel::setWBBValue, p.wbB);
    wb.setAutoWB(int(p.autoWb.value));
}

void setFlip(ZxFlipPanel& flip, const CameraParam& p) {
    flip.enabledVFlip(p.vFlip.enabled);
    flip.enabledHFlip(p.hFlip.enabled);
    flip.setVFlipChecked(p.vFlip.value != 0);
    flip.setHFlipChecked(p.hFlip.value != 0);
}

void setCooling(ZxTecPanel& cooling, const CameraParam& p) {
    cooling.enableTecOn(p.tecOn.enabled);
    cooling.enableFanSpeedSet(p.fanSpeed.enabled);
    // Only the target is passed from the slot; both bounds go in as 0, unlike the fan speed below,
    // which brings its own range.
    cooling.setTemp(int(p.tecTarget.value), 0, 0);
    cooling.setTecOn(p.tecOn.value != 0);
    setFromSlot(cooling, &ZxTecPanel::setFanSpeedValue, p.fanSpeed);
}

void setMisc(ZxMiscPanel& misc, const CameraParam& p) {
    misc.enableSharpness(p.sharpness.enabled);
    misc.enableDenoise(p.denoise.enabled);
    setFromSlot(misc, &ZxMiscPanel::setSharpnessValue, p.sharpness);
    setFromSlot(misc, &ZxMiscPanel::setDenoiseValue, p.denoise);
}

}  // namespace

void setPanelRanges(const ZxEventTargets& panels, ZxCamera& camera, long long exposureLimit) {
    const CameraParam& p = camera.curParams;
    if (panels.exposure) setExposure(*panels.exposure, camera, exposureLimit);
    if (panels.whiteBalance) setWhiteBalance(*panels.whiteBalance, p);
    if (panels.frameRate)
        setFromSlot(*panels.frameRate, &ZxFramePanel::setFrameSpeedValue, p.frameSpeed);
    // The check is the inverse of the slot: a mono value of 0 checks colour mode, and any other
    // value clears it.
    if (panels.chroma) panels.chroma->setColorModeChecked(p.mono.value == 0);
    if (panels.histogram) panels.histogram->setHistMode(int(p.mono.value));
    if (panels.sampling) panels.sampling->setSubSampleMode(int(p.binSkip.value), true);
    // The maximum goes before the value. Both are plain ints, so swapping them would compile
    // without complaint; the gain mode below has the same order.
    if (panels.bitDepth)
        panels.bitDepth->setBitdepthMode(int(p.bitDepth.maximum), int(p.bitDepth.value), true);
    if (panels.power) panels.power->setChecked(int(p.powerFreq.value), true);
    if (panels.flip) setFlip(*panels.flip, p);
    if (panels.cooling) setCooling(*panels.cooling, p);
    if (panels.misc) setMisc(*panels.misc, p);
    if (panels.gain) panels.gain->setGainMode(int(p.convGain.maximum), int(p.convGain.value), true);
}
