// The parameter slots of the USB camera: each moves a panel's value into
// the camera and keeps it in curParams only when the camera took it, so a
// refused value is never saved as if it were set.
#include <QMetaObject>

#include "camera/base/lib_loader.h"
#include "camera/usb/ucam_params.h"
#include "camera/usb/ucam_slot_table.h"
#include "camera/usb/zx_ucamera.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "views/video_view.h"

namespace {

// InRange accepts both ends of the range, and Enabled looks only at the parameter's flag and
// ignores the value. It reads p and changes nothing, so applySlot can refuse a value before it
// emits an event or calls the camera.
bool guardPasses(ucam::Guard guard, const stParam& p, int value) {
    switch (guard) {
        case ucam::Guard::Always:
            return true;
        case ucam::Guard::NotMinusOne:
            return value != -1;
        case ucam::Guard::Enabled:
            return p.enabled;
        case ucam::Guard::InRange:
            return value >= p.minimum && value <= p.maximum;
    }
    // A guard outside the four cases refuses the value.
    return false;
}

}  // namespace

// The table row for id supplies the curParams field, the guard, the put function and the event.
// The index is not checked, so callers must pass one of the ucam::kSlot constants. A negative
// event number means that the slot announces nothing.
void ZxUCamera::applySlot(int id, int value) {
    const ucam::SlotSpec& s = ucam::kSlots[id];
    stParam& p = curParams.*s.slot;
    if (!handle || !guardPasses(s.guard, p, value)) return;
    // With eventFirst the event leaves while curParams still holds the old value; otherwise it
    // follows the put. Either way it carries the requested value, even when the camera refuses it,
    // so receivers must not take it as proof of acceptance.
    if (s.event >= 0 && s.eventFirst) emit sendEvent(eEvent(s.event), value);
    if (s.put(handle, value) >= 0) p.value = value;
    if (s.event >= 0 && !s.eventFirst) emit sendEvent(eEvent(s.event), value);
}

void ZxUCamera::onExpTgtValueChanged(int v) {
    applySlot(ucam::kSlotExpTarget, v);
}
void ZxUCamera::onExpTimeValueChanged(int v) {
    applySlot(ucam::kSlotExpTime, v);
}
void ZxUCamera::onExpGainValueChanged(int v) {
    applySlot(ucam::kSlotExpGain, v);
}
void ZxUCamera::onHueValueChanged(int v) {
    applySlot(ucam::kSlotHue, v);
}
void ZxUCamera::onSatValueChanged(int v) {
    applySlot(ucam::kSlotSaturation, v);
}
void ZxUCamera::onBriValueChanged(int v) {
    applySlot(ucam::kSlotBrightness, v);
}
void ZxUCamera::onContrastValueChanged(int v) {
    applySlot(ucam::kSlotContrast, v);
}
void ZxUCamera::onGammaValueChanged(int v) {
    applySlot(ucam::kSlotGamma, v);
}
// The index of the clicked choice is itself the value sent to the camera; the bool is ignored here
// and in the other Clicked slots that call applySlot.
void ZxUCamera::onLightFrequencyClicked(int index, bool) {
    applySlot(ucam::kSlotLightFrequency, index);
}
void ZxUCamera::onFrameSpeedLevelChanged(int v) {
    applySlot(ucam::kSlotFrameSpeed, v);
}
void ZxUCamera::onSubsampleClicked(int mode, bool) {
    applySlot(ucam::kSlotBinSkip, mode);
}
void ZxUCamera::onBitdepthClicked(int mode, bool) {
    applySlot(ucam::kSlotBitDepth, mode);
}
void ZxUCamera::onGainClicked(int mode, bool) {
    applySlot(ucam::kSlotConvGain, mode);
}
void ZxUCamera::onDenoiseValueChanged(int v) {
    applySlot(ucam::kSlotDenoise, v);
}
void ZxUCamera::onFanSpeedLevelChanged(int v) {
    applySlot(ucam::kSlotFan, v);
}
void ZxUCamera::onFocusValueChanged(int v) {
    applySlot(ucam::kSlotFocus, v);
}
void ZxUCamera::onLightValueChanged(int v) {
    applySlot(ucam::kSlotLight, v);
}

void ZxUCamera::onAutoExpStateChanged(int state) {
    if (!handle) return;
    // A partially checked box counts as off.
    const bool on = state == Qt::Checked;
    if (g_lib->Vandrelcam_put_AutoExpoEnable(handle, on) >= 0) curParams.autoExp.value = on;
    // The live view's exposure rectangle follows the state even while
    // another tab (a processing view) is current.
    if (auto* live = g_mw ? qobject_cast<ZxVideoView*>(g_mw->videoView()) : nullptr)
        live->hideAuxRect(AuxRectExposure, !on);
}

// This only starts the measurement. The result arrives through whiteBalanceCallback, which gets
// this object back as its context, so the object must still exist when the callback runs.
void ZxUCamera::onWBClicked(bool) {
    if (!handle) return;
    g_lib->Vandrelcam_AwbOnce(handle, &whiteBalanceCallback, this);
}

// The library takes a plain function, so the object travels in context. The result is only passed
// on as a signal; curParams stays as it was until storeWhiteBalance writes the pair.
void ZxUCamera::whiteBalanceCallback(int temperature, int tint, void* context) {
    if (auto* self = static_cast<ZxUCamera*>(context))
        emit self->whiteBalanceMeasured(temperature, tint);
}

// Records a pair without sending it to the camera, then announces tint and temperature separately.
void ZxUCamera::storeWhiteBalance(int temperature, int tint) {
    curParams.wbTint.value = tint;
    curParams.wbTemp.value = temperature;
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
}

// Both defaults go out in a single put. curParams is not written here, and the events are sent
// whatever the put returns.
void ZxUCamera::onWBDftClicked(bool) {
    if (!handle) return;
    const int temperature = int(defParams.wbTemp.value), tint = int(defParams.wbTint.value);
    g_lib->Vandrelcam_put_TempTint(handle, temperature, tint);
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
    emit sendEvent(EventRedrawPanel, 2);
}

void ZxUCamera::onWBTempValueChanged(int v) {
    if (!handle) return;
    // The camera takes temperature and tint only as a pair, so the current tint is read first and
    // sent back unchanged. With the camera at 6500 and 1000, a new temperature of 5000 is sent as
    // 5000 and 1000.
    int temperature = 0, tint = 0;
    g_lib->Vandrelcam_get_TempTint(handle, &temperature, &tint);
    if (g_lib->Vandrelcam_put_TempTint(handle, v, tint) >= 0) curParams.wbTemp.value = v;
    emit sendEvent(EventTemperature, v);
}

void ZxUCamera::onWBTintValueChanged(int v) {
    if (!handle) return;
    // The mirror case of onWBTempValueChanged: here the temperature is read and sent back, and
    // only the tint changes.
    int temperature = 0, tint = 0;
    g_lib->Vandrelcam_get_TempTint(handle, &temperature, &tint);
    if (g_lib->Vandrelcam_put_TempTint(handle, temperature, v) >= 0) curParams.wbTint.value = v;
    emit sendEvent(EventTint, v);
}

// The defaults go to the camera; curParams follows the camera's echo.
void ZxUCamera::onColorDftClicked(bool) {
    if (!handle) return;
    const struct {
        int slot;
        stParam CameraParam::*param;
    } order[] = {{ucam::kSlotHue, &CameraParam::hue},
                 {ucam::kSlotSaturation, &CameraParam::saturation},
                 {ucam::kSlotBrightness, &CameraParam::brightness},
                 {ucam::kSlotContrast, &CameraParam::contrast},
                 {ucam::kSlotGamma, &CameraParam::gamma}};
    // This calls put directly and so skips the guards of applySlot. The event is also cast without
    // a check for a negative number, so a slot added to the list must have an event in the table.
    for (const auto& o : order) {
        const ucam::SlotSpec& s = ucam::kSlots[o.slot];
        const int value = int((defParams.*o.param).value);
        s.put(handle, value);
        emit sendEvent(eEvent(s.event), value);
    }
    emit sendEvent(EventRedrawPanel, 3);
}

// Does not test handle; both callers do so first.
bool ZxUCamera::putSharpness(int v) {
    return ucamPutSharpness(handle, v) >= 0;
}

// Follows the pattern of applySlot by hand: the value is kept only on success, while the event
// goes out in both cases.
void ZxUCamera::onSharpnessValueChanged(int v) {
    if (!handle || !curParams.sharpness.enabled) return;
    if (putSharpness(v)) curParams.sharpness.value = v;
    emit sendEvent(EventSharpness, v);
}

// Sharpness and denoise are reset independently, each only where its parameter is enabled. As with
// the colour defaults, curParams is not written here.
void ZxUCamera::onMiscDftClicked() {
    if (!handle) return;
    if (curParams.sharpness.enabled) {
        putSharpness(int(defParams.sharpness.value));
        emit sendEvent(EventSharpness, int(defParams.sharpness.value));
    }
    if (curParams.denoise.enabled) {
        ucam::kSlots[ucam::kSlotDenoise].put(handle, int(defParams.denoise.value));
        emit sendEvent(EventDenoise, int(defParams.denoise.value));
    }
}

void ZxUCamera::onColorModeClicked(int, bool checked) {
    if (!handle) return;
    // The button means colour while the stored flag means mono, so the state is inverted: checked
    // gives 0. The event carries the mono flag, not the button state.
    const int mono = checked ? 0 : 1;
    if (g_lib->Vandrelcam_put_Chrome(handle, mono) >= 0) curParams.mono.value = mono;
    emit sendEvent(EventColorMode, mono);
}

void ZxUCamera::onVFlipClicked(bool checked) {
    if (!handle) return;
    if (g_lib->Vandrelcam_put_VFlip(handle, checked) >= 0) curParams.vFlip.value = checked;
    // The rectangles are recalculated even when the camera refuses the flip.
    reCalAuxRect();
}

void ZxUCamera::onHFlipClicked(bool checked) {
    if (!handle) return;
    if (g_lib->Vandrelcam_put_HFlip(handle, checked) >= 0) curParams.hFlip.value = checked;
    reCalAuxRect();
}

// Panels give whole degrees; the camera and tecTarget take tenths.
void ZxUCamera::onTecStatusChanged(bool on, int celsius) {
    if (!handle || !curParams.tecOn.enabled) return;
    if (g_lib->Vandrelcam_put_Option(handle, ucam::kOptCooler, on ? 1 : 0) >= 0)
        curParams.tecOn.value = on ? 1 : 0;
    // The target follows the switch only when cooling is turned on. Turning it off ignores celsius
    // and leaves tecTarget as it was.
    if (on) onTecTempChanged(celsius);
}

void ZxUCamera::onTecTempChanged(int celsius) {
    if (!handle || !curParams.tecOn.enabled) return;
    // For example, -10 degrees becomes -100. The cast keeps the value within 16 bits, so inputs
    // beyond about 3276 degrees would wrap.
    const int tenths = static_cast<int16_t>(celsius * 10);
    if (g_lib->Vandrelcam_put_Temperature(handle, tenths) >= 0) curParams.tecTarget.value = tenths;
}

void ZxUCamera::setLightStatus(const bool& on) {
    if (!handle) return;
    // lightLevel is read but not changed, so switching the light off and on again returns to the
    // last stored level.
    g_lib->Vandrelcam_put_Option(handle, ucam::kOptLight, on ? int(curParams.lightLevel.value) : 0);
}

void ZxUCamera::resetCounter() {
    if (!handle) return;
    g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoResetCounter, 0, nullptr);
}
