/*
 * Keeps five colour sliders and their labels in step with the camera. A moved slider or the
 * defaults button writes to the camera, while the reread code carries camera values back to the
 * controls. Each setting goes through the same row table, which gives its slider, label, range and
 * default. Hue, saturation and brightness are passed over on a monochrome camera, so the handlers
 * test for colour before touching them.
 */
#if defined(_WIN32)
#include "twain/win32/panels/colour_page.h"

#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kDefaults = 1023;
constexpr ColourSetting kColourOnly[] = {ColourSetting::kHue, ColourSetting::kSaturation,
                                         ColourSetting::kBrightness};
constexpr ColourSetting kEvery[] = {ColourSetting::kContrast, ColourSetting::kGamma};
constexpr ColourSetting kAll[] = {ColourSetting::kHue, ColourSetting::kSaturation,
                                  ColourSetting::kBrightness, ColourSetting::kContrast,
                                  ColourSetting::kGamma};

// Maps a setting to its camera getter, so callers can loop over settings. A value outside the enum
// gives E_INVALIDARG, which ReadValues treats like a failed read.
HRESULT Get(ICam& camera, ColourSetting setting, int32_t* value) {
    switch (setting) {
        case ColourSetting::kHue:
            return camera.get_Hue(value);
        case ColourSetting::kSaturation:
            return camera.get_Saturation(value);
        case ColourSetting::kBrightness:
            return camera.get_Brightness(value);
        case ColourSetting::kContrast:
            return camera.get_Contrast(value);
        case ColourSetting::kGamma:
            return camera.get_Gamma(value);
    }
    return E_INVALIDARG;
}

void Put(ICam& camera, ColourSetting setting, int32_t value) {
    switch (setting) {
        case ColourSetting::kHue:
            camera.put_Hue(value);
            break;
        case ColourSetting::kSaturation:
            camera.put_Saturation(value);
            break;
        case ColourSetting::kBrightness:
            camera.put_Brightness(value);
            break;
        case ColourSetting::kContrast:
            camera.put_Contrast(value);
            break;
        case ColourSetting::kGamma:
            camera.put_Gamma(value);
            break;
    }
}

}  // namespace

// Ranges are set before any value is shown, because a trackbar forces its position into its
// current range.
LRESULT CColorPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    for (const ColourSetting setting : kAll) {
        const SliderRow& row = ColourSlider(setting);
        controls::SetSliderRange(m_hWnd, row.slider, row.min, row.max);
    }
    handled = FALSE;  // the shared start follows
    return 0;
}

// S_OK from get_MonoMode means monochrome. Any other result, a failure included, counts as colour,
// but no camera at all gives false.
bool CColorPage::ColourCamera() {
    ICam* camera = device() ? device()->Camera() : nullptr;
    return camera && camera->get_MonoMode() != S_OK;
}

void CColorPage::Show(ColourSetting setting, int32_t value) {
    const SliderRow& row = ColourSlider(setting);
    controls::SetSlider(m_hWnd, row.slider, value);
    controls::SetText(m_hWnd, row.label, ColourLabel(setting, value));
}

void CColorPage::Write(ColourSetting setting, int32_t value) {
    if (ICam* camera = device() ? device()->Camera() : nullptr) Put(*camera, setting, value);
}

// The defaults button shows each group's defaults before writing them. Colour is tested once up
// front: on a monochrome camera just contrast and gamma are reset. Without a camera those two
// still move on screen, and Write does nothing.
LRESULT CColorPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (LOWORD(wParam) != kDefaults || HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    const bool colour = ColourCamera();
    for (const ColourSetting setting : kColourOnly)
        if (colour) Show(setting, ColourSlider(setting).byDefault);
    for (const ColourSetting setting : kColourOnly)
        if (colour) Write(setting, ColourSlider(setting).byDefault);
    for (const ColourSetting setting : kEvery) Show(setting, ColourSlider(setting).byDefault);
    for (const ColourSetting setting : kEvery) Write(setting, ColourSlider(setting).byDefault);
    return 0;
}

// Finds the row whose slider sent the message, then updates its label and the camera. The slider
// itself is not set, as it already stands where the user put it.
LRESULT CColorPage::OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int source = controls::ScrollSource(lParam);
    for (const ColourSetting setting : kAll) {
        const SliderRow& row = ColourSlider(setting);
        if (row.slider != source) continue;
        // Returns before the label or the camera is touched, so a monochrome camera never gets a
        // colour value from here.
        if (NeedsColour(setting) && !ColourCamera()) return 0;
        const int32_t value = controls::Slider(m_hWnd, row.slider);
        controls::SetText(m_hWnd, row.label, ColourLabel(setting, value));
        Write(setting, value);
        return 0;
    }
    return 0;
}

void CColorPage::ReadValues() {
    ICam* camera = device() ? device()->Camera() : nullptr;
    if (!camera) return;
    const bool colour = camera->get_MonoMode() != S_OK;
    for (const ColourSetting setting : kAll) {
        if (NeedsColour(setting) && !colour) continue;
        int32_t value = ColourSlider(setting).byDefault;
        // The default is assigned again after a failure, so whatever the getter may have left in
        // value is not shown.
        if (FAILED(Get(*camera, setting, &value))) value = ColourSlider(setting).byDefault;
        Show(setting, value);
    }
}

// Codes other than these three are ignored. The base runs first on opening because its enabling
// would otherwise undo the disabling of the colour sliders below.
void CColorPage::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage::Refresh(code);
    if (code == kCodeCameraOpened) {
        CBasePage::Refresh(code);  // enabling, then the values (code 7)
        if (!CameraOpen() || ColourCamera()) return;
        // ReadValues skips these three on a monochrome camera, so their defaults are shown here in
        // place of values left from an earlier camera.
        for (const ColourSetting setting : kColourOnly) {
            Show(setting, ColourSlider(setting).byDefault);
            controls::Enable(m_hWnd, ColourSlider(setting).slider, false);
        }
        return;
    }
    if (code == kCodeReread && CameraOpen()) ReadValues();
}

}  // namespace vandrel::twain
#endif
