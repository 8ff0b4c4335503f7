// The control panel's exposure slots: times kept on the mains step grid and
// shown on both exposure sliders, the typed time, the defaults, automatic
// exposure switching the manual controls, and the trigger panel's video or
// trigger mode.
#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/trigger_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/exposure/exp_time_edit_dialog.h"
#include "panels/power_panel.h"
#include "views/video_view.h"

namespace {

// The UVC kinds whose times are milliseconds.
bool inMilliseconds(int kind) {
    return kind >= 4 && kind <= 6;
}

}  // namespace

void ZxCtrlPanel::setExpTimeEverywhere(long long time) {
    const int position = m_camera->real2Slider(time);
    const ZxEventTargets panels = eventTargets();
    if (panels.exposure) panels.exposure->setExpTimeValue(position, 0, 0);
    if (panels.capture) panels.capture->setExpTimeValue(position, 0, 0);
    m_camera->onExpTimeValueChanged(int(time));
}

void ZxCtrlPanel::onExpTimeStepChanged(float milliseconds) {
    const int kind = m_camera ? m_camera->camType() : 0;
    if (!m_camera || (kind >= 3 && kind <= 5)) return;
    m_expTimeStep = static_cast<long long>(milliseconds * 1000.0f);
    updateExpTimeStep();
}

void ZxCtrlPanel::updateExpTimeStep() {
    if (!m_camera) return;
    setExpTimeEverywhere(formatExpTime(m_camera->curParams.expTime.value));
}

// While the slider is held only the camera follows; the sliders stay put.
void ZxCtrlPanel::onSliderExpTimeChanged(int position) {
    if (!m_camera) return;
    m_camera->onExpTimeValueChanged(int(formatExpTime(m_camera->slider2Real(position))));
}

void ZxCtrlPanel::onSliderExpTimeReleased() {
    updateExpTimeStep();
}

void ZxCtrlPanel::onValueExpTimeEdit() {
    if (!m_camera) return;
    const stParam& time = m_camera->curParams.expTime;
    ZxExpTimeEditDialog dialog(time.value, time.minimum, exposureLimit(),
                               inMilliseconds(m_camera->camType()), this);
    if (dialog.exec() != QDialog::Accepted || !m_camera) return;
    setExpTimeEverywhere(formatExpTime(dialog.curTime));
}

// Beside the camera's own defaults slot: target, time and gain of the
// defaults on the exposure panel, the time on the grid and sent.
void ZxCtrlPanel::onExpDftClicked(bool) {
    ZxExpPanel* exposure = eventTargets().exposure;
    if (!m_camera || !exposure) return;
    const CameraParam& defaults = m_camera->defParams;
    exposure->setTargetValue(int(defaults.expTarget.value), 0, 0);
    if (!exposure->isAutoExp()) {
        const long long time = formatExpTime(defaults.expTime.value);
        exposure->setExpTimeValue(m_camera->real2Slider(time), 0, 0);
        m_camera->onExpTimeValueChanged(int(time));
        exposure->setGainValue(int(defaults.expGain.value), 0, 0);
    }
    exposure->repaint();
}

// Automatic exposure owns time and gain; the target and low-light
// compensation only matter while it runs.
void ZxCtrlPanel::onAutoExpStateChanged(int state) {
    if (!m_camera) return;
    const bool on = state != 0;
    const CameraParam& p = m_camera->curParams;
    const ZxEventTargets panels = eventTargets();
    if (ZxExpPanel* exposure = panels.exposure) {
        exposure->enableLLC(on && p.expComp.enabled);
        exposure->enableTarget(on && p.expTarget.enabled);
        exposure->enableExpTime(!on && p.expTime.enabled);
        exposure->enableGain(!on && p.expGain.enabled);
    }
    if (ZxCapturePanel* capture = panels.capture) {
        capture->enableUI(ZxTriggerPanel::UiExpTarget, on && p.expTarget.enabled);
        capture->enableUI(ZxTriggerPanel::UiExpTime, !on && p.expTime.enabled);
        capture->enableUI(ZxTriggerPanel::UiGain, !on && p.expGain.enabled);
    }
    if (panels.power) panels.power->setEnable(p.powerFreq.enabled);
}

// The trigger panel's switch: dark frames and the mains step belong to the
// video mode, and so does the exposure rectangle of automatic exposure.
void ZxCtrlPanel::onCaptureModeChanged(bool videoMode) {
    const ZxEventTargets panels = eventTargets();
    if (panels.darkField) panels.darkField->setEnable(videoMode);
    auto* live = g_mw ? qobject_cast<ZxVideoView*>(g_mw->curView()) : nullptr;
    if (!live) return;
    const bool mainsStep = videoMode && m_camera && m_camera->curParams.powerFreq.enabled;
    const bool autoExposure = panels.capture && panels.capture->isAutoExp();
    live->hideAuxRect(AuxRectExposure, !videoMode || !autoExposure);
    if (panels.power) panels.power->setEnable(mainsStep);
}
