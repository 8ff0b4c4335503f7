/*
 * Keeps three gain sliders, their number labels and the camera's white balance gains in step. User
 * input goes from the controls to the camera; Refresh goes the other way, reading the gains back
 * and showing them. With no device or camera the controls still react and only the camera call is
 * skipped.
 */
#if defined(_WIN32)
#include "twain/win32/panels/wb_rgb_page.h"

#include "twain/panels/colour_panel_rules.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kOnce = 1055;
constexpr int kDefaults = 1004;

}  // namespace

LRESULT CWbRgbPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    for (const SliderRow& row : kGainSliders)
        controls::SetSliderRange(m_hWnd, row.slider, row.min, row.max);
    handled = FALSE;  // the shared start follows
    return 0;
}

void CWbRgbPage::ShowGains(const int32_t gains[3]) {
    for (int i = 0; i < 3; ++i) {
        controls::SetSlider(m_hWnd, kGainSliders[i].slider, gains[i]);
        controls::SetNumber(m_hWnd, kGainSliders[i].label, gains[i]);
    }
}

LRESULT CWbRgbPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    ICam* camera = device() ? device()->Camera() : nullptr;
    // Anything but a click on these two buttons is left unhandled, so default processing still
    // gets it.
    if (HIWORD(wParam) != BN_CLICKED || (LOWORD(wParam) != kOnce && LOWORD(wParam) != kDefaults)) {
        handled = FALSE;
        return 0;
    }
    if (LOWORD(wParam) == kOnce) {
        // Nothing is shown here, since the new gains are not known yet; Refresh reads them when
        // the white balance event comes.
        if (camera) camera->AwbInit(nullptr, nullptr);
        return 0;
    }
    const int32_t zero[3] = {0, 0, 0};
    ShowGains(zero);
    if (camera) camera->put_WhiteBalanceGain(zero);
    return 0;
}

LRESULT CWbRgbPage::OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int source = controls::ScrollSource(lParam);
    for (const SliderRow& moved : kGainSliders) {
        if (moved.slider != source) continue;
        int32_t gains[3];
        // The camera takes all three gains at once, so the unmoved sliders are read too: with 5,
        // 0, 0 and the second dragged to 10, it gets {5, 10, 0}.
        for (int i = 0; i < 3; ++i) gains[i] = controls::Slider(m_hWnd, kGainSliders[i].slider);
        controls::SetNumber(m_hWnd, moved.label, controls::Slider(m_hWnd, moved.slider));
        if (ICam* camera = device() ? device()->Camera() : nullptr)
            camera->put_WhiteBalanceGain(gains);
        return 0;
    }
    return 0;
}

void CWbRgbPage::Refresh(int code) {
    if (code == kCodeNoCamera || code == kCodeCameraOpened) return CBasePage::Refresh(code);
    if (code != kCodeReread && code != kCodeWhiteBalanceEvent) return;
    ICam* camera = device() ? device()->Camera() : nullptr;
    // S_OK from get_MonoMode means a mono camera, so the sliders are left as they are.
    if (!camera || camera->get_MonoMode() == S_OK) return;
    int32_t gains[3] = {0, 0, 0};
    if (SUCCEEDED(camera->get_WhiteBalanceGain(gains))) ShowGains(gains);
}

}  // namespace vandrel::twain
#endif
