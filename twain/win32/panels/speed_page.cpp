/*
 * Links one trackbar to the camera's speed in both directions: a slider move writes the speed
 * through SpeedOfPosition, and a reread code sets the slider from ReadSpeedSlider.
 */
#if defined(_WIN32)
#include "twain/win32/panels/speed_page.h"

#include "twain/panels/frame_rate_rules.h"
#include "twain/win32/panels/dialog_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kSpeed = 1445;

}  // namespace

LRESULT CSpeedPage::OnHScroll(UINT, WPARAM, LPARAM slider, BOOL& handled) {
    const HWND trackbar = reinterpret_cast<HWND>(slider);
    ICam* camera = controls::CameraOf(device());
    if (!camera || !trackbar || ::GetDlgCtrlID(trackbar) != kSpeed) {
        handled = FALSE;
        return 0;
    }
    camera->put_Speed(SpeedOfPosition(controls::TrackPosition(trackbar)));
    return 0;
}

void CSpeedPage::Refresh(int code) {
    if (code != kCodeReread) return CBasePage::Refresh(code);
    ICam* camera = controls::CameraOf(device());
    const auto slider = camera ? ReadSpeedSlider(*camera) : std::nullopt;
    if (!slider) return;
    // The range goes in first because a trackbar clamps its position to the current range. Without
    // a known position the thumb is not set.
    controls::SetTrackRange(m_hWnd, kSpeed, 0, slider->max);
    if (slider->position) controls::SetTrackPosition(m_hWnd, kSpeed, *slider->position);
}

}  // namespace vandrel::twain
#endif
