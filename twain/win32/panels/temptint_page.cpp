/*
 * Keeps a temperature and a tint slider, with their number labels, in step with the camera. Slider
 * moves and the defaults button write the pair to the camera, while Refresh reads it back and
 * passes it to Show, which touches the controls alone. The one-shot balance reports nothing
 * directly; its outcome is picked up by a later Refresh.
 */
#if defined(_WIN32)
#include "twain/win32/panels/temptint_page.h"

#include "twain/panels/colour_panel_rules.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kOnce = 1055;
constexpr int kDefaults = 1060;

}  // namespace

LRESULT CTemptintPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Ranges must be set before a position is shown: a trackbar starts with 0 to 100, so a
    // temperature of 5000 would stop at 100.
    for (const SliderRow& row : {kTemperatureSlider, kTintSlider})
        controls::SetSliderRange(m_hWnd, row.slider, row.min, row.max);
    handled = FALSE;  // the shared start follows
    return 0;
}

void CTemptintPage::Show(int32_t temperature, int32_t tint) {
    controls::SetSlider(m_hWnd, kTemperatureSlider.slider, temperature);
    controls::SetSlider(m_hWnd, kTintSlider.slider, tint);
    controls::SetNumber(m_hWnd, kTemperatureSlider.label, temperature);
    controls::SetNumber(m_hWnd, kTintSlider.label, tint);
}

LRESULT CTemptintPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    ICam* camera = device() ? device()->Camera() : nullptr;
    if (HIWORD(wParam) != BN_CLICKED || (LOWORD(wParam) != kOnce && LOWORD(wParam) != kDefaults)) {
        handled = FALSE;
        return 0;
    }
    if (LOWORD(wParam) == kOnce) {
        if (camera) camera->AwbOnce(nullptr, nullptr);
        return 0;
    }
    Show(kTemperatureSlider.byDefault, kTintSlider.byDefault);
    if (camera) camera->put_TempTint(kTemperatureSlider.byDefault, kTintSlider.byDefault);
    return 0;
}

LRESULT CTemptintPage::OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int source = controls::ScrollSource(lParam);
    if (source != kTemperatureSlider.slider && source != kTintSlider.slider) return 0;
    // The camera takes both values in one call, so the slider that did not move is read as well,
    // though only the moved one's label changes.
    const int32_t temperature = controls::Slider(m_hWnd, kTemperatureSlider.slider);
    const int32_t tint = controls::Slider(m_hWnd, kTintSlider.slider);
    const SliderRow& moved = source == kTintSlider.slider ? kTintSlider : kTemperatureSlider;
    controls::SetNumber(m_hWnd, moved.label, controls::Slider(m_hWnd, moved.slider));
    if (ICam* camera = device() ? device()->Camera() : nullptr)
        camera->put_TempTint(temperature, tint);
    return 0;
}

void CTemptintPage::Refresh(int code) {
    if (code == kCodeNoCamera || code == kCodeCameraOpened) return CBasePage::Refresh(code);
    if (code != kCodeReread && code != kCodeWhiteBalanceEvent) return;
    ICam* camera = device() ? device()->Camera() : nullptr;
    // S_OK here means a monochrome camera, which has no white balance to show, so the controls
    // stay as they are.
    if (!camera || camera->get_MonoMode() == S_OK) return;
    int32_t temperature = kTemperatureSlider.byDefault, tint = kTintSlider.byDefault;
    if (FAILED(camera->get_TempTint(&temperature, &tint))) {
        // After a failed read neither output is relied on, even if one was written, so both return
        // to their defaults.
        temperature = kTemperatureSlider.byDefault;
        tint = kTintSlider.byDefault;
    }
    Show(temperature, tint);
}

}  // namespace vandrel::twain
#endif
