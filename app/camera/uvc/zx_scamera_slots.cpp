// The UVC camera's parameter slots and default buttons: each stores what it
// sends in the current set and reports it where the panels expect an event.
#include "camera/uvc/zx_scamera.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "views/video_view.h"

// The common path of the plain sliders; the two member pointers choose the slot and the device's
// setter. The current set is updated first, then the device, then the panels. A slot that is
// switched off is passed over completely, without an event. The value is not clamped here.
void ZxSCamera::applyValue(stParam CameraParam::*slot, void (ZxSCMOS::*set)(long), eEvent event,
                           int value) {
    if (!m_device || !(curParams.*slot).enabled) return;
    (curParams.*slot).value = value;
    (m_device.get()->*set)(value);
    emit sendEvent(event, value);
}

void ZxSCamera::enableQuickSave(bool) {
    if (m_device) quickSavePending = true;
}

// This only leaves a request; the snapshot itself is taken on the frame road, which has the
// picture.
void ZxSCamera::onCaptureImageClicked(bool) {
    if (m_device) snapPending = true;
}

void ZxSCamera::onRecordVideoClicked(bool) {
    if (!m_device) return;
    const QSize s = frameSize();
    doRecVideo(s.width(), s.height());
    emit sendEvent(EventRedrawPanel, 0);
}

// ---- exposure --------------------------------------------------------------

void ZxSCamera::onExpTgtValueChanged(int value) {
    applyValue(&CameraParam::expTarget, &ZxSCMOS::setTarget, EventAutoExpoTarget, value);
}

// While automatic exposure is on the device keeps its own time and gain:
// the value is stored and shown, not written.
void ZxSCamera::onExpTimeValueChanged(int value) {
    if (!m_device || !curParams.expTime.enabled) return;
    curParams.expTime.value = value;
    if (curParams.autoExp.value == 0) m_device->setExposureTime(value);
    emit sendEvent(EventExpTimeLabel, value);
}

// The rule of the exposure time holds here too: under automatic exposure the gain is stored and
// reported, but the device is not written.
void ZxSCamera::onExpGainValueChanged(int value) {
    if (!m_device || !curParams.expGain.enabled) return;
    curParams.expGain.value = value;
    if (curParams.autoExp.value == 0) m_device->setGain(value);
    emit sendEvent(EventGainLabel, value);
}

void ZxSCamera::onAutoExpStateChanged(int state) {
    if (!m_device) return;
    m_device->setAutoExposure(state != 0);
    // Any state other than 0 counts as on and is stored as 1, which the time and gain slots test
    // before they write.
    curParams.autoExp.value = state != 0;
    // The device and the set are already up to date here; what follows concerns only the rectangle
    // on screen. It needs a live view as the current one and an extension unit, which is what
    // isEXPROISupp tests.
    if (!g_mw || !g_mw->curView() || g_mw->curView()->type() != ViewVideo || !isEXPROISupp())
        return;
    // State 0 passes true, so the exposure rectangle is hidden while the exposure is manual.
    if (auto* live = qobject_cast<ZxVideoView*>(g_mw->curView()))
        live->hideAuxRect(AuxRectExposure, state == 0);
}

// Sends the defaults as events and writes neither the device nor curParams itself. The default
// mode decides which ones go out: loadParamsCfg sets it to 1, so the target is reported, and the
// time and gain would follow only for a default of 0.
void ZxSCamera::onExpDftClicked(bool) {
    if (!m_device) return;
    const CameraParam& d = defParams;
    if (d.autoExp.enabled) emit sendEvent(EventAutoExposure, int(d.autoExp.value));
    if (d.autoExp.value != 0) {
        if (d.expTarget.enabled) emit sendEvent(EventAutoExpoTarget, int(d.expTarget.value));
    } else {
        if (d.expTime.enabled) emit sendEvent(EventExpTime, int(d.expTime.value));
        if (d.expGain.enabled) emit sendEvent(EventGain, int(d.expGain.value));
    }
    emit sendEvent(EventRedrawPanel, 1);
}

// ---- white balance ---------------------------------------------------------

void ZxSCamera::onWBTempValueChanged(int value) {
    applyValue(&CameraParam::wbTemp, &ZxSCMOS::setColorTempture, EventTemperature, value);
}

void ZxSCamera::onWBRValueChanged(int value) {
    applyValue(&CameraParam::wbR, &ZxSCMOS::setWBRed, EventRedGain, value);
}

void ZxSCamera::onWBGValueChanged(int value) {
    applyValue(&CameraParam::wbG, &ZxSCMOS::setWBGreen, EventGreenGain, value);
}

void ZxSCamera::onWBBValueChanged(int value) {
    applyValue(&CameraParam::wbB, &ZxSCMOS::setWBBlue, EventBlueGain, value);
}

// The state is kept as it comes and not reduced to 0 or 1, because the slot can have a third
// state, 2.
void ZxSCamera::onAWBStateChanged(int state) {
    if (!m_device) return;
    m_device->setAutoWhiteBalance(state);
    curParams.autoWb.value = state;
    emit auxRectChanged();
    emit sendEvent(EventAutoWhiteBalance, state);
}

void ZxSCamera::onWBMode(int mode) {
    if (!m_device) return;
    m_device->setWBMode(eWBMode(mode));
    // Mode 0 sends the three gains of the current set after the switch, so the device works with
    // the values held here. Other modes send no gains.
    if (mode == 0) {
        m_device->setWBBlue(long(curParams.wbB.value));
        m_device->setWBGreen(long(curParams.wbG.value));
        m_device->setWBRed(long(curParams.wbR.value));
    }
    emit sendEvent(EventWhiteBalanceMode, mode);
}

void ZxSCamera::onWBClicked(bool) {
    if (!m_device) return;
    m_device->setAWBOnePush();
    emit sendEvent(EventRedGain, int(defParams.wbR.value));
    emit sendEvent(EventGreenGain, int(defParams.wbG.value));
    emit sendEvent(EventBlueGain, int(defParams.wbB.value));
    emit sendEvent(EventRedrawPanel, 2);
}

// Gains that are switched off in the default set are skipped; the others are written to the device
// and reported one after the other. The redraw event comes last, when the values have been
// announced.
void ZxSCamera::onWBDftClicked(bool) {
    if (!m_device) return;
    const CameraParam& d = defParams;
    // Each row ties a default slot to its setter and its event, so a new gain needs just one more
    // row. The slots are references into defParams, not copies.
    const struct {
        const stParam& slot;
        void (ZxSCMOS::*set)(long);
        eEvent event;
    } gains[] = {
        {d.wbB, &ZxSCMOS::setWBBlue, EventBlueGain},
        {d.wbG, &ZxSCMOS::setWBGreen, EventGreenGain},
        {d.wbR, &ZxSCMOS::setWBRed, EventRedGain},
    };
    for (const auto& g : gains) {
        if (!g.slot.enabled) continue;
        (m_device.get()->*g.set)(long(g.slot.value));
        emit sendEvent(g.event, int(g.slot.value));
    }
    // Unlike the gains, the temperature is reported but not written here. The automatic state goes
    // out with it: 1 where the device supports automatic balance, otherwise 0.
    if (d.wbTemp.enabled) {
        emit sendEvent(EventTemperature, int(d.wbTemp.value));
        emit sendEvent(EventAutoWhiteBalance, m_device->isAutoWhiteBalanceSupport() ? 1 : 0);
    }
    emit sendEvent(EventRedrawPanel, 2);
}

// ---- colour and tone -------------------------------------------------------

void ZxSCamera::onHueValueChanged(int value) {
    applyValue(&CameraParam::hue, &ZxSCMOS::setHue, EventHue, value);
}

void ZxSCamera::onSatValueChanged(int value) {
    applyValue(&CameraParam::saturation, &ZxSCMOS::setSaturation, EventSaturation, value);
}

void ZxSCamera::onBriValueChanged(int value) {
    applyValue(&CameraParam::brightness, &ZxSCMOS::setBrightness, EventBrightness, value);
}

void ZxSCamera::onContrastValueChanged(int value) {
    applyValue(&CameraParam::contrast, &ZxSCMOS::setContrast, EventContrast, value);
}

void ZxSCamera::onGammaValueChanged(int value) {
    applyValue(&CameraParam::gamma, &ZxSCMOS::setGamma, EventGamma, value);
}

// Writes the tone defaults straight to the device and reports them, without passing through
// applyValue. Slots that loadParamsCfg switched off are skipped, for example hue on kinds 4 to 6
// without an extension unit.
void ZxSCamera::onColorDftClicked(bool) {
    if (!m_device) return;
    const CameraParam& d = defParams;
    const struct {
        const stParam& slot;
        void (ZxSCMOS::*set)(long);
        eEvent event;
    } tones[] = {
        {d.hue, &ZxSCMOS::setHue, EventHue},
        {d.brightness, &ZxSCMOS::setBrightness, EventBrightness},
        {d.saturation, &ZxSCMOS::setSaturation, EventSaturation},
        {d.contrast, &ZxSCMOS::setContrast, EventContrast},
        {d.gamma, &ZxSCMOS::setGamma, EventGamma},
    };
    for (const auto& t : tones) {
        if (!t.slot.enabled) continue;
        (m_device.get()->*t.set)(long(t.slot.value));
        emit sendEvent(t.event, int(t.slot.value));
    }
    emit sendEvent(EventRedrawPanel, 3);
}

// ---- miscellaneous ---------------------------------------------------------

void ZxSCamera::onSharpnessValueChanged(int value) {
    applyValue(&CameraParam::sharpness, &ZxSCMOS::setSharpness, EventSharpness, value);
}

void ZxSCamera::onDenoiseValueChanged(int value) {
    applyValue(&CameraParam::denoise, &ZxSCMOS::setDenoise, EventDenoise, value);
}

// Reports the defaults without writing them to the device, unlike the colour defaults. With an
// extension unit both slots are off, and just the redraw event is sent.
void ZxSCamera::onMiscDftClicked() {
    if (!m_device) return;
    if (defParams.denoise.enabled) emit sendEvent(EventDenoise, int(defParams.denoise.value));
    if (defParams.sharpness.enabled) emit sendEvent(EventSharpness, int(defParams.sharpness.value));
    emit sendEvent(EventRedrawPanel, 4);
}

void ZxSCamera::onLightFrequencyClicked(int choice, bool) {
    if (!m_device) return;
    // A choice outside 0 to 2 changes nothing on the device, yet the exposure time below is still
    // read again.
    if (curParams.powerFreq.enabled && choice >= 0 && choice <= 2) {
        curParams.powerFreq.value = choice;
        // Choice 0 (60 Hz) is sent as 1 and choice 1 (50 Hz) as 0.
        m_device->setPowerFrequency(ePower(swapMainsCode(choice)));
    }
    if (!curParams.expTime.enabled) return;
    // The time is read back after the change instead of being assumed, so the set and the label
    // show what the device reports now.
    const long time = m_device->getExposureTime();
    curParams.expTime.value = time;
    emit sendEvent(EventExpTimeLabel, int(time));
}

void ZxSCamera::onColorModeClicked(int mode, bool) {
    if (!m_device || !curParams.mono.enabled) return;
    curParams.mono.value = mode;
    m_device->setColorMode(eColor(mode));
}

void ZxSCamera::onVFlipClicked(bool on) {
    if (!m_device || !curParams.vFlip.enabled) return;
    // The flip has to be stored before reCalAuxRect runs: getRects mirrors by the stored flips,
    // and with the old value the rectangles would be shown on the wrong side.
    curParams.vFlip.value = on;
    if (!m_softVFlip) m_device->setFlipMode(eFlipVertical, on);
    reCalAuxRect();
}

void ZxSCamera::onHFlipClicked(bool on) {
    if (!m_device || !curParams.hFlip.enabled) return;
    curParams.hFlip.value = on;
    // For a software flip storing the value is enough. In both cases the rectangles kept for the
    // device stay as they are and are not sent again.
    if (!m_softHFlip) m_device->setFlipMode(eFlipHorizontal, on);
    reCalAuxRect();
}

void ZxSCamera::onPanelHideStatusChanged(int panel) {
    // The panel number is compared with the rectangle types; other panels have no rectangle to
    // refresh.
    if (panel == AuxRectWhiteBalance || panel == AuxRectExposure) reCalAuxRect();
}
