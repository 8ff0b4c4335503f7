/*
 * Links the exposure controls to the camera in both directions. Opening a camera loads the ranges
 * first, and the values then shown rely on them. User actions write to the camera and then refresh
 * the time button, which shows the real exposure time the camera reports, while expoTime_ holds
 * the requested one. Check box, gain support and policy together decide which controls are
 * enabled. The variant without gain runs the same code and skips the gain steps.
 */
#if defined(_WIN32)
#include "twain/win32/panels/exposure_page.h"

#include "dshow/pages_shared/expo_slider.h"
#include "twain/panels/exposure_rules.h"
#include "twain/win32/panels/auto_exposure_dialog.h"
#include "twain/win32/panels/exposure_time_dialog.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kDefaults = 1006;
constexpr int kAutoExposure = 1046;
constexpr int kTarget = 1048;
constexpr int kTargetLabel = 1052;
constexpr int kTimeSlider = 1051;
constexpr int kTimeButton = 1054;
constexpr int kGainSlider = 1053;
constexpr int kGainLabel = 1058;
constexpr int kOptions = 1092;
constexpr uint16_t kTargetMin = 16, kTargetMax = 220, kTargetDefault = 120;

// A policy that can't be read counts as 1, the same value UpdateEnabling uses when it doesn't ask
// the camera.
int32_t Policy(ICam& camera) {
    int32_t policy = 1;
    if (FAILED(camera.get_Option(VANDRELCAM_OPTION_AUTOEXP_POLICY, &policy))) policy = 1;
    return policy;
}

}  // namespace

template <class T>
LRESULT CExposureBasePage<T>::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    // RefreshTimeButton writes through timeButton_, so it is bound to the dialog's button here,
    // before the shared start goes on.
    timeButton_.Attach(controls::Item(Dialog(), kTimeButton));
    controls::SetSliderRange(Dialog(), kTarget, kTargetMin, kTargetMax);
    handled = FALSE;  // the shared start follows
    return 0;
}

// On opening, the ranges are read before the base runs, because the base goes on to the values,
// and ReadValues needs the new limits and defaults. The codes after that need a camera and do
// nothing without one.
template <class T>
void CExposureBasePage<T>::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage<T>::Refresh(code);
    ICam* camera = Camera();
    if (code == kCodeCameraOpened) {
        if (camera) ReadRanges(*camera);
        return CBasePage<T>::Refresh(code);
    }
    if (!camera) return;
    if (code == kCodeReread) ReadValues(*camera);
    if (code == kCodeAntiFlickerChanged) RefreshTimeButton();
    if (code == kCodeExposureEvent) ReadChanges(*camera);
}

template <class T>
void CExposureBasePage<T>::ReadRanges(ICam& camera) {
    camera.get_ExpTimeRange(&timeMin_, &timeMax_, &timeDefault_);
    // The slider runs over its own units, not over exposure times. ExpoTimeToSlider and
    // SliderToExpoTime convert with the same timeMin_ and timeMax_, so these must match the range
    // set here.
    const pages::ExpoSliderRange range = pages::ExpoSliderRangeOf(timeMin_, timeMax_);
    controls::SetSliderRange(Dialog(), kTimeSlider, static_cast<int>(range.lo),
                             static_cast<int>(range.hi));
    // Without gain the three gain members keep their initial 100 and no gain slider is touched.
    if (!GainShown()) return;
    camera.get_ExpoAGainRange(&gainMin_, &gainMax_, &gainDefault_);
    controls::SetSliderRange(Dialog(), kGainSlider, gainMin_, gainMax_);
}

// Each value that can't be read falls back to a default: auto exposure on, target 120, and the
// camera's default time and gain. The check box must be set before UpdateEnabling, which reads its
// state from the control.
template <class T>
void CExposureBasePage<T>::ReadValues(ICam& camera) {
    int32_t autoOn = 1;
    if (FAILED(camera.get_AutoExpoEnable(&autoOn))) autoOn = 1;
    controls::SetCheck(Dialog(), kAutoExposure, autoOn != 0);
    controls::Enable(Dialog(), kTarget, autoOn != 0);
    UpdateEnabling();
    RefreshTimeButton();
    this->device()->UpdateExposureRect();
    uint16_t target = kTargetDefault;
    if (FAILED(camera.get_AutoExpoTarget(&target))) target = kTargetDefault;
    ShowTarget(target);
    if (FAILED(camera.get_ExpoTime(&expoTime_))) expoTime_ = timeDefault_;
    RefreshTimeButton();
    ShowTime(expoTime_);
    if (!GainShown()) return;
    uint16_t gain = gainDefault_;
    if (FAILED(camera.get_ExpoAGain(&gain))) gain = gainDefault_;
    ShowGain(gain);
}

// The automatic exposure changed the camera: only what reads back.
template <class T>
void CExposureBasePage<T>::ReadChanges(ICam& camera) {
    uint16_t target = kTargetDefault;
    if (FAILED(camera.get_AutoExpoTarget(&target))) target = kTargetDefault;
    ShowTarget(target);
    uint32_t time = 0;
    const bool timeRead = SUCCEEDED(camera.get_ExpoTime(&time));
    RefreshTimeButton();
    // The slider moves when the requested time was read and differs from the last one known, so
    // repeated exposure events with the same time leave it alone.
    if (timeRead && time != expoTime_) {
        expoTime_ = time;
        ShowTime(time);
    }
    uint16_t gain = 0;
    if (GainShown() && SUCCEEDED(camera.get_ExpoAGain(&gain))) ShowGain(gain);
}

template <class T>
void CExposureBasePage<T>::UpdateEnabling() {
    const bool autoOn = controls::Checked(Dialog(), kAutoExposure);
    ICam* camera = Camera();
    // The policy matters just where gain is shown; otherwise 1 is passed and the camera isn't
    // asked.
    const int32_t policy = GainShown() && camera ? Policy(*camera) : 1;
    const ExposureEnabling enabled = ExposureControlsEnabled(autoOn, GainShown(), policy);
    controls::Enable(Dialog(), kTimeSlider, enabled.time);
    controls::Enable(Dialog(), kTimeButton, enabled.time);
    if (GainShown()) controls::Enable(Dialog(), kGainSlider, enabled.gain);
}

template <class T>
void CExposureBasePage<T>::RefreshTimeButton() {
    ICam* camera = Camera();
    uint32_t real = 0;
    // No camera and a failed read both count as 0.
    if (!camera || FAILED(camera->get_RealExpoTime(&real))) real = 0;
    // The text is replaced on a change alone, which spares the button a repaint at each exposure
    // event. The remembered time starts at 0, so a first reading of 0 leaves the button's text as
    // it is.
    if (real == shownRealTime_) return;
    shownRealTime_ = real;
    timeButton_.SetText(RealTimeText(real).c_str());
}

template <class T>
void CExposureBasePage<T>::ShowTarget(uint16_t target) {
    controls::SetSlider(Dialog(), kTarget, target);
    controls::SetNumber(Dialog(), kTargetLabel, target);
}

template <class T>
void CExposureBasePage<T>::ShowTime(uint32_t time) {
    controls::SetSlider(Dialog(), kTimeSlider,
                        static_cast<int>(pages::ExpoTimeToSlider(time, timeMin_, timeMax_)));
}

template <class T>
void CExposureBasePage<T>::ShowGain(uint16_t gain) {
    controls::SetSlider(Dialog(), kGainSlider, gain);
    controls::SetText(Dialog(), kGainLabel, GainLabel(gain, gainMin_));
}

// Called by the time dialog on OK. The camera is written before the button is refreshed, so the
// button reads the real time that follows from the new request. Keeping the time in expoTime_ also
// lets ReadChanges see it as already shown.
template <class T>
void CExposureBasePage<T>::ApplyTypedTime(uint32_t time) {
    expoTime_ = time;
    if (ICam* camera = Camera()) camera->put_ExpoTime(time);
    RefreshTimeButton();
    ShowTime(time);
}

// Resets target, time and gain, and leaves the auto exposure switch as it is. Without a camera the
// controls still move to the defaults last read, and nothing is written.
template <class T>
void CExposureBasePage<T>::Defaults() {
    ICam* camera = Camera();
    expoTime_ = timeDefault_;
    if (camera) {
        camera->put_AutoExpoTarget(kTargetDefault);
        camera->put_ExpoTime(timeDefault_);
    }
    controls::SetNumber(Dialog(), kTargetLabel, kTargetDefault);
    RefreshTimeButton();
    controls::SetSlider(Dialog(), kTarget, kTargetDefault);
    ShowTime(timeDefault_);
    if (!GainShown()) return;
    controls::SetText(Dialog(), kGainLabel, GainLabel(gainDefault_, gainMin_));
    if (camera) camera->put_ExpoAGain(gainDefault_);
    controls::SetSlider(Dialog(), kGainSlider, gainDefault_);
}

// The check box is the source of the new state. The target slider follows it directly, while the
// time and gain controls also depend on the policy and go through UpdateEnabling.
template <class T>
void CExposureBasePage<T>::SwitchAutoExposure() {
    const bool on = controls::Checked(Dialog(), kAutoExposure);
    if (ICam* camera = Camera()) camera->put_AutoExpoEnable(on ? 1 : 0);
    controls::Enable(Dialog(), kTarget, on);
    UpdateEnabling();
    RefreshTimeButton();
    this->device()->UpdateExposureRect();
}

template <class T>
void CExposureBasePage<T>::OpenOptions() {
    ICam* camera = Camera();
    if (!camera) return;
    int32_t before = 1;
    // Remembered so that the enabling is worked out again after OK if the dialog changed the
    // policy. Without gain the policy has no effect on the enabling, and the method returns early.
    if (FAILED(camera->get_Option(VANDRELCAM_OPTION_AUTOEXP_POLICY, &before))) before = 1;
    CAutoExposureDlg dialog(*camera, GainShown());
    if (dialog.DoModal(::GetActiveWindow()) != IDOK || !GainShown()) return;
    if (Policy(*camera) != before) UpdateEnabling();
}

template <class T>
LRESULT CExposureBasePage<T>::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    switch (LOWORD(wParam)) {
        case kDefaults:
            Defaults();
            return 0;
        case kAutoExposure:
            SwitchAutoExposure();
            return 0;
        // The dialog sees the panel as its ExposureTimeOwner and calls back into ApplyTypedTime
        // while still open. DoModal blocks, so the local object outlives its window.
        case kTimeButton: {
            CExposureTimeDlg dialog(*this);
            dialog.DoModal(::GetActiveWindow());
            return 0;
        }
        case kOptions:
            OpenOptions();
            return 0;
        default:
            handled = FALSE;
            return 0;
    }
}

template <class T>
LRESULT CExposureBasePage<T>::OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
    ICam* camera = Camera();
    const int source = controls::ScrollSource(lParam);
    if (source == kTarget) {
        // The target range of 16 to 220 fits in one byte, so the mask keeps each position as it
        // is: 220 & 0xFF is 220.
        const auto target = static_cast<uint16_t>(controls::Slider(Dialog(), kTarget) & 0xFF);
        controls::SetNumber(Dialog(), kTargetLabel, target);
        if (camera) camera->put_AutoExpoTarget(target);
    } else if (source == kTimeSlider) {
        // expoTime_ is updated along with the camera, so a later exposure event reporting this
        // same time won't move the slider under the user's hand.
        expoTime_ = pages::SliderToExpoTime(
            static_cast<unsigned>(controls::Slider(Dialog(), kTimeSlider)), timeMin_, timeMax_);
        if (camera) camera->put_ExpoTime(expoTime_);
        RefreshTimeButton();
    } else if (source == kGainSlider && GainShown()) {
        const auto gain = static_cast<uint16_t>(controls::Slider(Dialog(), kGainSlider));
        controls::SetText(Dialog(), kGainLabel, GainLabel(gain, gainMin_));
        if (camera) camera->put_ExpoAGain(gain);
    }
    return 0;
}

// The member templates are defined in this source file, so both panels must be instantiated here
// for other sources to link against them. A further panel type would need its own line.
template class CExposureBasePage<CExposurePage>;
template class CExposureBasePage<CExposureGHPage>;

}  // namespace vandrel::twain
#endif
