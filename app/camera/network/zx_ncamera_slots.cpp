// The network camera's parameter slots, default buttons and parameter
// records: every slot does nothing while the camera is closed, puts its
// value as one numbered parameter and keeps it in curParams.
#include <memory>

#include "camera/base/lib_loader.h"
#include "camera/network/zx_ncamera.h"

using namespace ncam;

// A closed camera and a failed read both give the fallback, so callers pass the value they want
// kept.
int ZxNCamera::getPara(int id, int fallback) const {
    int32_t v = 0;
    if (!handle || g_lib->nam_get_Para(handle, id, &v) != 0) return fallback;
    return v;
}

void ZxNCamera::putPara(int id, int value) {
    if (handle) g_lib->nam_put_Para(handle, id, value);
}

// Sends the event before curParams takes the value, so a directly connected receiver still finds
// the old value there. An id without an entry in kParamIds is put but not kept.
void ZxNCamera::applySlot(Slot slot, int value) {
    if (!handle) return;
    const SlotSpec& s = kSlots[slot];
    putPara(s.id, value);
    if (s.event != kNoEvent) emit sendEvent(eEvent(s.event), value);
    if (const ParamId* p = findParamId(s.id)) (curParams.*(p->slot)).value = value;
}

// Default buttons report what they put with the event the camera's own
// change of it would send.
void ZxNCamera::putDefault(Slot slot) {
    const ParamId* p = findParamId(kSlots[slot].id);
    if (!handle || !p) return;
    // defParams is filled by loadParamsCfg before the camera's live values are read, so this is
    // the default and not the value found at opening.
    const int value = int((defParams.*(p->slot)).value);
    putPara(p->id, value);
    (curParams.*(p->slot)).value = value;
    if (p->event != kNoEvent) emit sendEvent(eEvent(p->event), value);
}

void ZxNCamera::onAutoExpStateChanged(int state) {
    // Qt's check state is 2 for checked; unchecked (0) and partly checked (1) both put 0.
    applySlot(SlotAutoExp, state == 2);
}
void ZxNCamera::onLowLightCompStateChanged(int state) {
    applySlot(SlotLowLight, state == 2);
}
void ZxNCamera::onExpTgtValueChanged(int v) {
    applySlot(SlotExpTarget, v);
}
void ZxNCamera::onExpTimeValueChanged(int v) {
    applySlot(SlotExpTime, v);
}
void ZxNCamera::onExpGainValueChanged(int v) {
    applySlot(SlotExpGain, v);
}

void ZxNCamera::onAWBStateChanged(int state) {
    // A state equal to the stored one ends here, so a panel update that only repeats it causes
    // neither a put nor auxRectChanged.
    if (!handle || state == curParams.autoWb.value) return;
    applySlot(SlotAutoWb, state);
    emit auxRectChanged();
}

void ZxNCamera::onWBClicked(bool) {
    // Puts the parameter alone: curParams and the panel are not touched here.
    putPara(kSlots[SlotAutoWb].id, 1);
}

void ZxNCamera::onWBTempValueChanged(int v) {
    if (!handle) return;
    // While the camera balances by itself the temperature is only shown.
    if (curParams.autoWb.value == 0) putPara(kSlots[SlotWbTemp].id, v);
    // The event and the stored value follow in both modes, which is why this does not go through
    // applySlot.
    emit sendEvent(EventTemperature, v);
    curParams.wbTemp.value = v;
}

void ZxNCamera::onWBTintValueChanged(int v) {
    applySlot(SlotWbTint, v);
}
void ZxNCamera::onWBRValueChanged(int v) {
    applySlot(SlotWbR, v);
}
void ZxNCamera::onWBGValueChanged(int v) {
    applySlot(SlotWbG, v);
}
void ZxNCamera::onWBBValueChanged(int v) {
    applySlot(SlotWbB, v);
}
void ZxNCamera::onHueValueChanged(int v) {
    applySlot(SlotHue, v);
}
void ZxNCamera::onSatValueChanged(int v) {
    applySlot(SlotSat, v);
}
void ZxNCamera::onBriValueChanged(int v) {
    applySlot(SlotBri, v);
}
void ZxNCamera::onContrastValueChanged(int v) {
    applySlot(SlotContrast, v);
}
void ZxNCamera::onGammaValueChanged(int v) {
    applySlot(SlotGamma, v);
}

void ZxNCamera::onColorModeClicked(int, bool colour) {
    // The parameter counts the other way round from the button: colour puts 0, mono puts 1.
    applySlot(SlotMono, colour ? 0 : 1);
}

void ZxNCamera::onSharpnessValueChanged(int v) {
    // The enabled flag comes from the device record, so a camera without this parameter is never
    // sent it from here.
    if (curParams.sharpness.enabled) applySlot(SlotSharpness, v);
}
void ZxNCamera::onDenoiseValueChanged(int v) {
    if (curParams.denoise.enabled) applySlot(SlotDenoise, v);
}

void ZxNCamera::onVFlipClicked(bool checked) {
    if (!handle) return;
    curParams.vFlip.value = checked;
    // The id depends on the device, so the flip cannot have a fixed row in kSlots. Value and put
    // come before reReadWbRect because the rectangle's place in the view depends on the flips.
    putPara(vFlipId(device), checked);
    reReadWbRect();
}

void ZxNCamera::onHFlipClicked(bool checked) {
    if (!handle) return;
    curParams.hFlip.value = checked;
    putPara(hFlipId(device), checked);
    reReadWbRect();
}

void ZxNCamera::onLightFrequencyClicked(int index, bool) {
    if (!handle || index == -1) return;
    applySlot(SlotFrequency, index);
    if (index == 2) return;  // DC: no flicker to follow
    // With this capability automatic exposure is switched on after a frequency change. Otherwise
    // the exposure time is read back, so that curParams and the panel show what the camera now
    // uses.
    if (device.capabilities & VANDRELNAM_CAP_AE_AFTER_HZ) {
        applySlot(SlotAutoExp, 1);
        return;
    }
    const int time = getPara(kSlots[SlotExpTime].id);
    curParams.expTime.value = time;
    emit sendEvent(EventExpTime, time);
}

// ---- Default buttons ------------------------------------------------------

void ZxNCamera::onExpDftClicked(bool) {
    if (!handle) return;
    // Under automatic exposure only the target is reset; time and gain are reset only in manual
    // mode.
    if (curParams.autoExp.value) {
        putDefault(SlotExpTarget);
    } else {
        putDefault(SlotExpTime);
        putDefault(SlotExpGain);
    }
    emit sendEvent(EventRedrawPanel, 1);
}

void ZxNCamera::onWBDftClicked(bool) {
    if (!handle) return;
    // These five ids all have an entry in kParamIds, so the lookup needs no null check. The
    // automatic white-balance mode itself is not reset.
    for (Slot s : {SlotWbTemp, SlotWbTint, SlotWbR, SlotWbG, SlotWbB})
        if ((curParams.*(findParamId(kSlots[s].id)->slot)).enabled) putDefault(s);
    emit sendEvent(EventRedrawPanel, 2);
}

void ZxNCamera::onColorDftClicked(bool) {
    if (!handle) return;
    for (Slot s : {SlotHue, SlotSat, SlotBri, SlotContrast, SlotGamma}) putDefault(s);
    emit sendEvent(EventRedrawPanel, 3);
}

void ZxNCamera::onMiscDftClicked() {
    if (!handle) return;
    if (curParams.denoise.enabled) putDefault(SlotDenoise);
    if (curParams.sharpness.enabled) putDefault(SlotSharpness);
    emit sendEvent(EventRedrawPanel, 4);
}

// ---- Parameter records ----------------------------------------------------

namespace {

// The colour-mode switch is offered where the camera balances white in
// the way its capability word names.
bool colourModeSupported(const OrvixnamDevice& d) {
    // The gains bit is tested first and decides alone, even when the RGB bit is set too. One
    // present parameter of the group is enough.
    if (d.capabilities & VANDRELNAM_CAP_WB_GAINS)
        return recordHas(d, 19) || recordHas(d, 20) || recordHas(d, 21);
    if (d.capabilities & VANDRELNAM_CAP_WB_RGB) return recordHas(d, 12);
    return recordHas(d, 4) || recordHas(d, 5);
}

}  // namespace

// Builds defaults and ranges, copies them to defParams, then overlays the live values and copies
// the result to curParams. Returns null while closed; otherwise the caller owns the returned
// object.
CameraParam* ZxNCamera::loadParamsCfg() {
    if (!handle) return nullptr;
    auto p = std::make_unique<CameraParam>();
    for (int id : kRangeIds) {
        const OrvixnamParaRange& r = *recordEntry(device, id);
        p.get()->*(findParamId(id)->slot) = {r.def, r.min, r.max, r.absent == 0};
    }
    p->expTimeEntry = {0, 0, 0, true};
    p->vFlip = {0, 0, 1, true};
    p->hFlip = {0, 0, 1, true};
    p->tecOn = p->fanSpeed = p->triggerSource = {0, 0, 1, false};
    p->triggerNumber = {1, 1, 65534, false};
    p->mono = {0, 0, 1, colourModeSupported(device)};
    // Set before the copy to defParams, so the default is on whatever the record gives.
    if (p->autoExp.enabled) p->autoExp.value = 1;
    // Must stay ahead of the read loop, or the default buttons would restore the values found at
    // opening.
    defParams = *p;
    for (int id : kOpenReadIds) {
        const int cam = cameraId(device, id);
        if (id == kIdResolution) {
            p->previewRes.value = p->snapRes.value = getPara(cam, int(p->previewRes.value));
            continue;
        }
        stParam& slot = p.get()->*(findParamId(id)->slot);
        // A failed read leaves the default set above.
        slot.value = getPara(cam, int(slot.value));
    }
    curParams = *p;
    return p.release();
}

void ZxNCamera::saveParamsCfg() {
    if (!handle) return;
    for (int id : kSaveReadIds) {
        stParam& slot = curParams.*(findParamId(id)->slot);
        // Refreshes what the camera may have changed by itself, such as exposure under automatic
        // control; a failed read keeps the value in curParams.
        slot.value = getPara(cameraId(device, id), int(slot.value));
    }
    saveParams(groupName().constData());
}
