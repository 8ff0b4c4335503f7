/*
 * Shows and changes a camera's exposure: the automatic mode and its target, the time and the gain.
 * OnConnect reads the ranges, OnActivate sets up the sliders from them, and Refresh fills the
 * controls. What the user does with the box and the sliders goes to the camera at once, without
 * Apply. Changes on the camera's side come from its thread as a posted message, and OnCameraEvent
 * reads the values again on the dialog's thread. The last known time and the last shown real time
 * are kept, so that unchanged values move and redraw nothing.
 */
#include "dshow/pages/win32/exposure_page.h"

#include <commctrl.h>

#include "dshow/pages/exposure_controls.h"
#include "dshow/pages/exposure_enabling.h"
#include "dshow/pages/exposure_time_entry.h"
#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/exposure_dialogs.h"
#include "dshow/pages_shared/expo_slider.h"
#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

using namespace exposure_ids;

constexpr unsigned kTargetMin = 16;
constexpr unsigned kTargetMax = 220;
// A fixed value of the page; the camera is not asked for a default target.
constexpr uint16_t kTargetDefault = 120;

// The camera's thread: only a message to the page, when its dialog lives.
void ExposureCallback(void* context) {
    const HWND dialog = static_cast<HWND>(context);
    // Posting does not wait for the page, so the camera's thread is not held up while the dialog
    // is busy.
    if (::IsWindow(dialog)) ::PostMessageW(dialog, PageMsgCameraEvent, 0, 0);
}

void SetSliderRange(HWND slider, unsigned low, unsigned high) {
    ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(low));
    ::SendMessageW(slider, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(high));
}

void SetSliderPosition(HWND slider, unsigned position) {
    ::SendMessageW(slider, TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
}

unsigned SliderPosition(HWND slider) {
    return static_cast<unsigned>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
}

// Swaps only the button's type bits. The other style bits, such as visible and disabled, share the
// same value and must survive.
void SetButtonStyle(HWND button, LONG_PTR kind) {
    const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    ::SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | kind);
}

}  // namespace

CExposurePropertyPage::CExposurePropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CExposurePropertyPage"), outer) {}

HRESULT CExposurePropertyPage::OnConnect(::IUnknown* object) {
    HRESULT hr = CMuiPropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    uint32_t timeMin = 0, timeMax = 0, timeDefault = 0;
    hr = Cam()->get_ExpTimeRange(&timeMin, &timeMax, &timeDefault);
    if (FAILED(hr)) return hr;
    uint16_t gainMin = 0, gainMax = 0, gainDefault = 0;
    hr = Cam()->get_ExpoAGainRange(&gainMin, &gainMax, &gainDefault);
    if (FAILED(hr)) return hr;
    // The members are set only after both ranges have been read, so a failed connect does not
    // leave new time limits beside old gain limits.
    timeMin_ = timeMin;
    timeMax_ = timeMax;
    timeDefault_ = timeDefault;
    gainMin_ = gainMin;
    gainMax_ = gainMax;
    gainDefault_ = gainDefault;
    // A model has a gain control exactly when its gain range is not empty.
    gainShown_ = gainMin < gainMax;
    return S_OK;
}

HRESULT CExposurePropertyPage::OnActivate() {
    TranslatePage();
    // The window is the callback's context, so the callback has to be set again for each new
    // dialog and is removed in OnDeactivate.
    Cam()->put_ExpoCallback(&ExposureCallback, Window());
    SetUpSliders();
    if (!gainShown_) {
        for (int id : {kGainSlider, kGainCaption, kGainLabel}) ::ShowWindow(Control(id), SW_HIDE);
    }
    Refresh();
    // Comes last: commands and slider moves are ignored while the page is not active, so nothing
    // goes to the camera from controls that are still being filled.
    MarkActive();
    return S_OK;
}

HRESULT CExposurePropertyPage::OnDeactivate() {
    // Removed before the base class deactivates the page, while the window given as context still
    // belongs to it. The camera may already be gone here.
    if (Cam()) Cam()->put_ExpoCallback(nullptr, nullptr);
    return CMuiPropertyPage::OnDeactivate();
}

void CExposurePropertyPage::SetUpSliders() {
    SetSliderRange(Control(kTargetSlider), kTargetMin, kTargetMax);
    // The time slider has a scale of its own, not µs. MoveTimeSlider and OnSlider convert with the
    // same two limits, and the three must stay in agreement.
    const ExpoSliderRange time = ExpoSliderRangeOf(timeMin_, timeMax_);
    SetSliderRange(Control(kTimeSlider), time.lo, time.hi);
    SetSliderRange(Control(kGainSlider), gainMin_, gainMax_);
}

// The box shows every running mode and nothing is written back, so that
// opening the page keeps the camera's mode.
void CExposurePropertyPage::Refresh() {
    // Each reading stands alone: one that fails leaves its controls as they were, and the next is
    // still tried.
    int32_t mode = 1;
    if (SUCCEEDED(Cam()->get_AutoExpoEnable(&mode))) {
        ::CheckDlgButton(Window(), kAutoBox,
                         AutoExposureChecked(mode) ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(Control(kTargetSlider), mode != 0);
        // Reads the box, so the box must be set before this call.
        ApplyEnabling();
        ::PostMessageW(Window(), PageMsgExpoTimeChanged, 0, 0);
    }
    uint16_t target = kTargetDefault;
    if (SUCCEEDED(Cam()->get_AutoExpoTarget(&target))) ShowTarget(target);
    uint32_t time = timeDefault_;
    if (SUCCEEDED(Cam()->get_ExpoTime(&time))) {
        expoTime_ = time;
        RefreshTimeButton();
        MoveTimeSlider(time);
    }
    if (gainShown_) {
        uint16_t gain = gainDefault_;
        if (SUCCEEDED(Cam()->get_ExpoAGain(&gain))) ShowGain(gain);
    }
}

// Unlike Refresh, this leaves the auto box and the enabling alone and takes in only the values
// that a running camera changes.
void CExposurePropertyPage::OnCameraEvent() {
    uint16_t target = kTargetDefault;
    if (SUCCEEDED(Cam()->get_AutoExpoTarget(&target))) ShowTarget(target);
    uint32_t time = timeDefault_;
    if (SUCCEEDED(Cam()->get_ExpoTime(&time))) {
        RefreshTimeButton();
        // The button is refreshed even when the set time is the same, since the real time is a
        // separate reading. The slider moves only for a new time.
        if (time != expoTime_) {
            expoTime_ = time;
            MoveTimeSlider(time);
        }
    }
    if (gainShown_) {
        uint16_t gain = gainDefault_;
        if (SUCCEEDED(Cam()->get_ExpoAGain(&gain))) ShowGain(gain);
    }
}

int32_t CExposurePropertyPage::Policy() const {
    // 1 is the answer when the camera does not supply the option.
    int32_t policy = 1;
    Cam()->get_Option(VANDRELCAM_OPTION_AUTOEXP_POLICY, &policy);
    return policy;
}

void CExposurePropertyPage::ApplyEnabling() {
    // The box is the source here, not the camera, so a caller must bring the box up to date first.
    const bool autoOn = ::IsDlgButtonChecked(Window(), kAutoBox) == BST_CHECKED;
    const ExposureEnabling enabling =
        ExposureEnablingOf(autoOn, gainShown_, gainShown_ ? Policy() : 0);
    ::EnableWindow(Control(kTimeSlider), enabling.timeSlider);
    ::EnableWindow(Control(kTimeButton), enabling.timeButton);
    if (gainShown_) ::EnableWindow(Control(kGainSlider), enabling.gainSlider);
}

void CExposurePropertyPage::ShowTarget(unsigned target) {
    SetSliderPosition(Control(kTargetSlider), target);
    ::SetDlgItemInt(Window(), kTargetLabel, target, FALSE);
}

void CExposurePropertyPage::ShowGain(unsigned gain) {
    SetSliderPosition(Control(kGainSlider), gain);
    ::SetDlgItemTextW(Window(), kGainLabel, GainLabelText(gain, gainMin_).c_str());
}

void CExposurePropertyPage::MoveTimeSlider(unsigned time) {
    // Positions are on the slider's scale, so a time in µs must be converted before it is set.
    SetSliderPosition(Control(kTimeSlider), ExpoTimeToSlider(time, timeMin_, timeMax_));
}

void CExposurePropertyPage::RefreshTimeButton() {
    uint32_t real = 0;
    // The button shows the time the camera really uses, which can differ from the one set. A
    // failed or unchanged reading returns here and spares a repaint.
    if (FAILED(Cam()->get_RealExpoTime(&real)) || real == shownRealTime_) return;
    shownRealTime_ = real;
    // Outside hovering, PaintTimeButton draws the text itself, so the button is invalidated after
    // the new text is set.
    const HWND button = Control(kTimeButton);
    ::SetWindowTextW(button, ExposureButtonText(real).c_str());
    ::InvalidateRect(button, nullptr, TRUE);
}

// Sets target, time and gain, and leaves the automatic mode as it is. The sliders are moved to the
// defaults directly, without reading them back; only the button's text comes from the camera.
void CExposurePropertyPage::ApplyDefaults() {
    expoTime_ = timeDefault_;
    Cam()->put_AutoExpoTarget(kTargetDefault);
    Cam()->put_ExpoTime(timeDefault_);
    RefreshTimeButton();
    ShowTarget(kTargetDefault);
    MoveTimeSlider(timeDefault_);
    if (gainShown_) {
        Cam()->put_ExpoAGain(gainDefault_);
        ShowGain(gainDefault_);
    }
}

void CExposurePropertyPage::OpenTimeDialog() {
    const TypedTimeRequest request{langId(), *Cam(), timeMin_, timeMax_, expoTime_};
    const std::optional<unsigned> time = RunExposureTimeDialog(Window(), request);
    // Cancel changes neither the page nor the camera.
    if (!time) return;
    // The dialog has only returned the time, so the page stores it and writes it. With it stored,
    // a camera event that reports the same time does not move the slider again.
    expoTime_ = *time;
    Cam()->put_ExpoTime(*time);
    RefreshTimeButton();
    MoveTimeSlider(*time);
}

void CExposurePropertyPage::OpenOptionsDialog() {
    // The dialog writes the policy itself on OK, so the old one must be read before it opens.
    const int32_t before = Policy();
    AutoExpoRecord record{langId(), gainShown_, nullptr, Cam()};
    // Without gain the policy has no part in the enabling, so there is nothing to bring up to
    // date.
    if (!RunAutoExposureDialog(Window(), record) || !gainShown_) return;
    if (Policy() != before) ApplyEnabling();
}

void CExposurePropertyPage::OnCommand(int id) {
    switch (id) {
        case kAutoBox: {
            const bool checked = ::IsDlgButtonChecked(Window(), kAutoBox) == BST_CHECKED;
            // A click writes only 1 or 0. Any other running mode is shown as checked by Refresh
            // but is not restored by clearing and checking the box.
            Cam()->put_AutoExpoEnable(checked ? 1 : 0);
            ::EnableWindow(Control(kTargetSlider), checked);
            ApplyEnabling();
            ::PostMessageW(Window(), PageMsgExpoTimeChanged, 0, 0);
            break;
        }
        case kDefaultsButton:
            ApplyDefaults();
            break;
        case kTimeButton:
            OpenTimeDialog();
            break;
        case kOptionsButton:
            OpenOptionsDialog();
            break;
        default:
            break;
    }
}

void CExposurePropertyPage::OnSlider(HWND slider) {
    const unsigned position = SliderPosition(slider);
    if (slider == Control(kTimeSlider)) {
        // The position is on the slider's own scale and is turned back into µs with the limits
        // that set up the range.
        expoTime_ = SliderToExpoTime(position, timeMin_, timeMax_);
        Cam()->put_ExpoTime(expoTime_);
        RefreshTimeButton();
    } else if (slider == Control(kGainSlider) && gainShown_) {
        ::SetDlgItemTextW(Window(), kGainLabel, GainLabelText(position, gainMin_).c_str());
        // The slider's limits come from 16-bit values, so the cast loses nothing.
        Cam()->put_ExpoAGain(static_cast<uint16_t>(position));
    } else if (slider == Control(kTargetSlider)) {
        ::SetDlgItemInt(Window(), kTargetLabel, position, FALSE);
        // The slider ends at 220, so keeping the low eight bits does not change the target.
        Cam()->put_AutoExpoTarget(static_cast<uint16_t>(position & 0xFF));
    }
}

INT_PTR CExposurePropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const HWND button = ::GetDlgItem(dialog, kTimeButton);
            // Each new dialog has a new button, so its messages are routed to OnTimeButtonMessage
            // again here.
            timeButton_.Attach<CExposurePropertyPage, &CExposurePropertyPage::OnTimeButtonMessage>(
                button, this);
            // A new dialog shows the template's text until the first reading.
            shownRealTime_ = 0;
            // The new button has not seen the mouse yet; a leftover true would keep the first move
            // from starting the hover.
            hover_ = false;
            break;
        }
        case WM_COMMAND:
            // A high word of 0 is a button click; other notifications are swallowed without
            // effect.
            if (Active() && HIWORD(wParam) == 0) OnCommand(LOWORD(wParam));
            return TRUE;
        case WM_HSCROLL:
            // A trackbar sends its handle in lParam; a window's own scroll bar sends null there.
            if (Active() && lParam) OnSlider(reinterpret_cast<HWND>(lParam));
            return TRUE;
        case PageMsgCameraEvent:
            // The message was posted, so it can arrive when the page no longer has a camera.
            if (Cam()) OnCameraEvent();
            return TRUE;
        case PageMsgReapplyAutoExpo:
            if (Cam()) {
                // Writes the mode that the box shows to the camera once more, without touching any
                // control.
                const bool checked = ::IsDlgButtonChecked(dialog, kAutoBox) == BST_CHECKED;
                Cam()->put_AutoExpoEnable(checked ? 1 : 0);
            }
            return TRUE;
        case PageMsgRefresh:
            if (Cam()) Refresh();
            return TRUE;
        case PageMsgExpoTimeChanged:
            if (Cam()) RefreshTimeButton();
            return TRUE;
        default:
            break;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

// ---- The time button: a label that becomes a button under the mouse ----

LRESULT CExposurePropertyPage::OnTimeButtonMessage(HWND button, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // Only the first move over the button changes its style and asks for the leave
            // message. That request ends with each WM_MOUSELEAVE, so it is made anew every time
            // the mouse enters.
            if (!hover_) {
                SetHover(button, true);
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
                ::TrackMouseEvent(&track);
            }
            break;
        case WM_MOUSELEAVE:
            SetHover(button, false);
            break;
        case WM_PAINT:
            // A disabled button is drawn as a label even under the mouse. Returning 0 keeps the
            // button's own painting from running after it.
            if (!hover_ || !::IsWindowEnabled(button)) {
                PaintTimeButton(button);
                return 0;
            }
            break;
        default:
            break;
    }
    return timeButton_.CallPrevious(button, message, wParam, lParam);
}

void CExposurePropertyPage::SetHover(HWND button, bool hover) {
    hover_ = hover;
    // While hovering it is a normal push button that Windows draws; otherwise it is owner-drawn
    // and OnTimeButtonMessage paints it.
    SetButtonStyle(button, hover ? BS_PUSHBUTTON : BS_OWNERDRAW);
    ::InvalidateRect(button, nullptr, TRUE);
}

void CExposurePropertyPage::PaintTimeButton(HWND button) {
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted; without it and its EndPaint, WM_PAINT would keep
    // coming.
    const HDC dc = ::BeginPaint(button, &paint);
    RECT client;
    ::GetClientRect(button, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The dialog's font is null when it uses the system font; the font already in the device
    // context then stays.
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(Window(), WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc,
                   ::GetSysColor(::IsWindowEnabled(button) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Room for 63 characters and the null; a longer caption is drawn cut.
    wchar_t text[64] = {};
    ::GetWindowTextW(button, text, 64);
    ::DrawTextW(dc, text, -1, &client, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The font belongs to the dialog, so it is taken out of the device context again and not
    // deleted.
    if (oldFont) ::SelectObject(dc, oldFont);
    ::EndPaint(button, &paint);
}

}  // namespace vandrel::pages
