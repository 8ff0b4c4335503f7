/*
 * Keeps two trackbars and their labels in step with the camera. The frame-rate limits depend on
 * the bandwidth, so a new bandwidth is written to the camera first and the limits are read back
 * afterwards. Refresh takes the same path when another panel has changed something that may move
 * the limits.
 */
#if defined(_WIN32)
#include "twain/win32/panels/precise_page.h"

#include <string>

#include "twain/panels/frame_rate_rules.h"
#include "twain/win32/panels/dialog_controls.h"
#include "vandrelcam.h"

namespace vandrel::twain {
namespace {

constexpr int kBandwidth = 1445;
constexpr int kFrameRate = 1444;
constexpr int kBandwidthLabel = 1453;
constexpr int kFrameRateLabel = 1454;
constexpr int kRangeLabel = 1182;

// The codes after which the frame-rate limits may have moved.
bool RereadsLimits(int code) {
    return code == kCodeReread || code == kCodeFormatChanged || code == kCodeSamplingChanged ||
           code == kCodeLowNoiseChanged;
}

}  // namespace

// Before the shared steps, the bandwidth's percent range.
LRESULT CPrecisePage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    controls::SetTrackRange(m_hWnd, kBandwidth, 1, 100);
    handled = FALSE;
    return 0;
}

LRESULT CPrecisePage::OnHScroll(UINT, WPARAM, LPARAM slider, BOOL& handled) {
    const HWND trackbar = reinterpret_cast<HWND>(slider);
    ICam* camera = controls::CameraOf(device());
    const int id = trackbar ? ::GetDlgCtrlID(trackbar) : 0;
    if (!camera || (id != kBandwidth && id != kFrameRate)) {
        handled = FALSE;
        return 0;
    }
    // Read from the trackbar and not from the message, so dragging, clicking and keys are handled
    // alike and each step is written at once.
    const int position = controls::TrackPosition(trackbar);
    if (id == kBandwidth) {
        controls::SetText(m_hWnd, kBandwidthLabel, std::to_string(position));
        camera->put_Option(VANDRELCAM_OPTION_BANDWIDTH, position);
        UpdateFrameRateRange(*camera);
    } else {
        // The position counts tenths, so 255 asks for 25.5 frames per second.
        camera->put_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE, position);
        controls::SetText(m_hWnd, kFrameRateLabel, FrameRateText(position));
    }
    return 0;
}

void CPrecisePage::Refresh(int code) {
    // The codes that reread the limits are dealt with here alone; the others go to the base class.
    if (!RereadsLimits(code)) return CBasePage::Refresh(code);
    ICam* camera = controls::CameraOf(device());
    if (!camera) return;
    const int bandwidth = ReadBandwidth(*camera);
    controls::SetText(m_hWnd, kBandwidthLabel, std::to_string(bandwidth));
    controls::SetTrackPosition(m_hWnd, kBandwidth, bandwidth);
    UpdateFrameRateRange(*camera);
}

void CPrecisePage::UpdateFrameRateRange(ICam& camera) {
    const FrameRateRange range = ReadFrameRateRange(camera);
    // The range comes before the position, which the trackbar limits to its range: with an old
    // upper end of 300, a current rate of 450 would stop at 300.
    controls::SetTrackRange(m_hWnd, kFrameRate, range.lowest, range.highest);
    controls::SetText(m_hWnd, kRangeLabel, FrameRateRangeText(range));
    controls::SetText(m_hWnd, kFrameRateLabel, FrameRateText(range.current));
    controls::SetTrackPosition(m_hWnd, kFrameRate, range.current);
}

}  // namespace vandrel::twain
#endif
