/*
 * Runs a property page for conversion gain, sharpening, denoise and dynamic defect correction.
 * OnActivate sets ranges and captions and then calls Refresh, which fills the controls from the
 * camera; a refresh message later runs the same path. User input goes the other way, through
 * OnCommand and OnSlider straight to the camera. The form_ value chosen from the model flags
 * decides how the conversion-gain radios are captioned, read and clicked, so it must be set before
 * Refresh.
 */
#include "dshow/pages/win32/advanced_page.h"

#include <string>

#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/dialog_controls.h"
#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

// The position in this array is the radio number that CgView::checked and ClickCg use.
constexpr int kCgControls[kCgRadios] = {1034, 1035, 1036};
enum Control : int {
    kSharpness = 1445,
    kSharpnessLabel = 1352,
    kSharpnessEnd = 1348,
    kDenoise = 1444,
    kDenoiseLabel = 1353,
    kDenoiseEnd = 1349,
    kThreshold = 1355,
    kThresholdLabel = 1450,
    kValue = 1356,
    kValueLabel = 1454,
    kDisable = 1001,
    kDefaults = 1357,
};

}  // namespace

CAdvancedPropertyPage::CAdvancedPropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CAdvancedPropertyPage"), outer) {}

HRESULT CAdvancedPropertyPage::OnActivate() {
    TranslatePage();
    const HWND dialog = Window();
    SetControlText(dialog, kSharpnessEnd, std::to_wstring(kSharpnessHighest));
    // Ranges are set before Refresh sets positions, because a trackbar limits a position to its
    // current range.
    SetSliderRange(dialog, kSharpness, 0, kSharpnessHighest);
    SetControlText(dialog, kDenoiseEnd, std::to_wstring(kDenoiseHighest));
    SetSliderRange(dialog, kDenoise, 0, kDenoiseHighest);
    SetSliderRange(dialog, kThreshold, kThresholdLowest, kThresholdHighest);
    SetSliderRange(dialog, kValue, 0, kValueHighest);
    // These two labels show the lowest settings until Refresh replaces them; without a camera they
    // stay.
    SetControlText(dialog, kThresholdLabel, ThresholdLabel(kThresholdLowest));
    SetControlText(dialog, kValueLabel, ValueLabel(0));
    SetUpConversionGain();
    Refresh();
    // Marked last, since OnCommand ignores commands while the page is not active.
    MarkActive();
    return S_OK;
}

void CAdvancedPropertyPage::SetUpConversionGain() {
    uint64_t flags = 0;  // a camera without the word has no conversion gain
    // A missing camera and a failed read both end with no flags, so CgFormOf still gets a defined
    // value.
    if (!Cam() || FAILED(Cam()->get_ModelFlags(&flags))) flags = 0;
    form_ = CgFormOf(flags);
    const std::array<const wchar_t*, kCgRadios> captions = CgCaptions(form_);
    for (int radio = 0; radio < kCgRadios; ++radio)
        ::SetDlgItemTextW(Window(), kCgControls[radio], Text(captions[size_t(radio)]));
    // A first state from the form alone; Refresh replaces it with the enabling that ReadCg
    // reports.
    ShowCgEnabling(CgRadiosEnabled(form_, 0));
}

void CAdvancedPropertyPage::ShowCgEnabling(const std::array<bool, kCgRadios>& enabled) {
    for (int radio = 0; radio < kCgRadios; ++radio)
        EnableControl(Window(), kCgControls[radio], enabled[size_t(radio)]);
}

void CAdvancedPropertyPage::Refresh() {
    if (!Cam()) return;
    ICam& camera = *Cam();
    const HWND dialog = Window();
    const CgView cg = ReadCg(camera, form_);
    // Each radio is set or cleared explicitly, so a checked value that matches none of them leaves
    // all three clear.
    for (int radio = 0; radio < kCgRadios; ++radio)
        CheckControl(dialog, kCgControls[radio], cg.checked == radio);
    ShowCgEnabling(cg.enabled);

    int32_t sharpening = 0;
    camera.get_Option(VANDRELCAM_OPTION_SHARPENING, &sharpening);
    // The label and the slider both show the strength taken from the option word, not the raw
    // word.
    SetControlText(dialog, kSharpnessLabel, std::to_wstring(SharpeningStrength(sharpening)));
    SetSliderPosition(dialog, kSharpness, SharpeningStrength(sharpening));

    int32_t denoise = 0;
    const bool hasDenoise = camera.get_Option(VANDRELCAM_OPTION_DENOISE, &denoise) >= 0;
    EnableControl(dialog, kDenoise, hasDenoise);
    // Without a denoise reading the slider is greyed, and its label and position keep what they
    // had.
    if (hasDenoise) {
        SetControlText(dialog, kDenoiseLabel, std::to_wstring(denoise));
        SetSliderPosition(dialog, kDenoise, denoise);
    }

    int32_t defect = kDefectDisabled;
    camera.get_Option(VANDRELCAM_OPTION_DYNAMIC_DEFECT, &defect);
    ShowDefect(defect);
}

// One option word carries both threshold and value, so both sliders and labels are set from it
// together.
void CAdvancedPropertyPage::ShowDefect(int32_t word) {
    const HWND dialog = Window();
    SetControlText(dialog, kThresholdLabel, ThresholdLabel(DefectThreshold(word)));
    SetSliderPosition(dialog, kThreshold, DefectThreshold(word));
    SetControlText(dialog, kValueLabel, ValueLabel(DefectValue(word)));
    SetSliderPosition(dialog, kValue, DefectValue(word));
}

void CAdvancedPropertyPage::OnCommand(WORD id, WORD code) {
    // Button clicks arrive with the code 0 (BN_CLICKED); other notifications are dropped here.
    if (!Active() || !Cam() || code != 0) return;
    for (int radio = 0; radio < kCgRadios; ++radio)
        if (id == kCgControls[radio]) ClickCg(*Cam(), form_, radio);
    if (id == kDisable || id == kDefaults) {
        // Either button writes a whole word, replacing threshold and value at once, and the
        // sliders then show that same word without reading it back.
        const int32_t word = id == kDisable ? kDefectDisabled : kDefectDefaults;
        Cam()->put_Option(VANDRELCAM_OPTION_DYNAMIC_DEFECT, word);
        ShowDefect(word);
    }
}

void CAdvancedPropertyPage::OnSlider(HWND slider) {
    if (!Cam()) return;
    const int position = SliderPosition(slider);
    const HWND dialog = Window();
    // Inside the class, Control(...) is the inherited lookup that gives a window handle, not the
    // enum of the same name above. The sliders share one message and are told apart by that
    // handle.
    if (slider == Control(kSharpness)) {
        SetControlText(dialog, kSharpnessLabel, std::to_wstring(position));
        MoveSharpness(*Cam(), position);
    } else if (slider == Control(kDenoise)) {
        SetControlText(dialog, kDenoiseLabel, std::to_wstring(position));
        Cam()->put_Option(VANDRELCAM_OPTION_DENOISE, position);
    } else if (slider == Control(kThreshold)) {
        MoveDefectThreshold(*Cam(), position);
        SetControlText(dialog, kThresholdLabel, ThresholdLabel(position));
    } else if (slider == Control(kValue)) {
        MoveDefectValue(*Cam(), position);
        SetControlText(dialog, kValueLabel, ValueLabel(position));
    }
}

INT_PTR CAdvancedPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_HSCROLL:
            // For a trackbar, lParam of WM_HSCROLL is the control's window handle.
            OnSlider(reinterpret_cast<HWND>(lParam));
            return TRUE;
        case PageMsgRefresh:
            Refresh();
            return TRUE;
        case PageMsgFormatChanged:
            // Only the enabling is updated; the checked radio stays as it is, and an empty answer
            // changes nothing.
            if (Cam())
                if (const auto enabled = ReadCgEnabling(*Cam(), form_)) ShowCgEnabling(*enabled);
            return TRUE;
        default:
            break;
    }
    // Messages handled above return TRUE and do not reach the base page.
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

dshow::CUnknown* CreateAdvancedPage(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CAdvancedPropertyPage>(outer, hr);
}

}  // namespace vandrel::pages
