/*
 * Connects a dialog of check boxes and lists to the camera in both directions. Refresh carries the
 * camera's state to the controls: opening a camera rebuilds the lists that depend on it, and a
 * reread shows the current values. OnCommand carries the user's input back, split by notification
 * into OnClicked and OnSelected. The page keeps no copy of the values, so the camera stays their
 * only source.
 */
#if defined(_WIN32)
#include "twain/win32/panels/misc_page.h"

#include "twain/panels/misc_rules.h"
#include "twain/win32/panels/dialog_controls.h"
#include "vandrelcam.h"

namespace vandrel::twain {
namespace {

constexpr int kLowNoise = 1102;
constexpr int kLowPower = 1469;
constexpr int kNegative = 1467;
constexpr int kAntiShutter = 1468;
constexpr int kDebayer = 1452;
constexpr int kToneMapping = 1086;
constexpr int kShutterMode = 1024;
constexpr int kReadoutMode = 1025;

void ShowSwitch(HWND dialog, int id, const MiscSwitch& state) {
    controls::SetChecked(dialog, id, state.checked);
    controls::Enable(dialog, id, state.enabled);
}

void ShowSelection(HWND dialog, int id, const MiscSelection& state) {
    controls::Select(dialog, id, state.index);
    controls::Enable(dialog, id, state.enabled);
}

}  // namespace

// After the shared steps (captions, code 18), the two fixed lists.
LRESULT CMiscPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    controls::FillChoices(m_hWnd, kToneMapping, ToneMappingChoices());
    controls::Select(m_hWnd, kToneMapping, 0);
    controls::FillChoices(m_hWnd, kReadoutMode, ReadoutChoices());
    controls::Select(m_hWnd, kReadoutMode, 0);
    handled = FALSE;
    return 0;
}

void CMiscPage::Refresh(int code) {
    ICam* camera = controls::CameraOf(device());
    if (code == kCodeReread) {
        // A reread ends here and does not reach the base class; without a camera the controls keep
        // what they show.
        if (camera) ShowValues(*camera);
        return;
    }
    if (code == kCodeCameraOpened && camera) RebuildLists(*camera);
    CBasePage::Refresh(code);
}

void CMiscPage::RebuildLists(ICam& camera) {
    const std::vector<MiscChoice>& debayer = DebayerChoices(IsColourCamera(camera));
    // Refilled only when the number of entries differs, so a list that already fits the camera
    // keeps its selection.
    if (controls::EntryCount(m_hWnd, kDebayer) != static_cast<int>(debayer.size()))
        controls::FillChoices(m_hWnd, kDebayer, debayer);
    controls::FillChoices(
        m_hWnd, kShutterMode,
        ShutterChoices(OffersOption(camera, VANDRELCAM_OPTION_GLOBAL_RESET), ModelFlagsOf(camera)));
    const int readout = ReadoutOnOpen(camera);
    // A negative readout means there is no mode to show: the selection stays as it is and the list
    // is disabled.
    if (readout >= 0) controls::Select(m_hWnd, kReadoutMode, readout);
    controls::Enable(m_hWnd, kReadoutMode, readout >= 0);
}

void CMiscPage::ShowValues(ICam& camera) {
    const MiscValues values = ReadMiscValues(camera);
    ShowSwitch(m_hWnd, kLowNoise, values.lowNoise);
    ShowSwitch(m_hWnd, kLowPower, values.lowPower);
    ShowSwitch(m_hWnd, kAntiShutter, values.antiShutter);
    // Negative image, shutter and readout come without an enabled state here; the readout list was
    // enabled or disabled by RebuildLists.
    controls::SetChecked(m_hWnd, kNegative, values.negative);
    ShowSelection(m_hWnd, kDebayer, values.debayer);
    ShowSelection(m_hWnd, kToneMapping, values.toneMapping);
    controls::Select(m_hWnd, kShutterMode, values.shutter);
    controls::Select(m_hWnd, kReadoutMode, values.readout);
}

LRESULT CMiscPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    ICam* camera = controls::CameraOf(device());
    const int id = LOWORD(wParam), notification = HIWORD(wParam);
    // The notification picks the path before the id is looked at. Without a camera nothing is
    // written and the message goes on as unhandled.
    if (camera && notification == BN_CLICKED)
        OnClicked(*camera, id);
    else if (camera && notification == CBN_SELCHANGE)
        OnSelected(*camera, id);
    else
        handled = FALSE;
    return 0;
}

void CMiscPage::OnClicked(ICam& camera, int id) {
    const int32_t on = controls::Checked(m_hWnd, id) ? 1 : 0;
    switch (id) {
        case kLowNoise:
            // Low noise can move the frame-rate limits, which CPrecisePage rereads on this code.
            // No notice goes out when TakeLowNoise returns false.
            if (TakeLowNoise(camera, on)) controls::NotifyPanels(device(), kCodeLowNoiseChanged);
            break;
        case kNegative:
            camera.put_Negative(on);
            break;
        case kAntiShutter:
            camera.put_Option(VANDRELCAM_OPTION_ANTI_SHUTTER_EFFECT, on);
            break;
        case kLowPower:
            camera.put_Option(VANDRELCAM_OPTION_LOW_POWERCONSUMPTION, on);
            break;
        default:
            break;
    }
}

void CMiscPage::OnSelected(ICam& camera, int id) {
    const int selection = controls::Selection(m_hWnd, id);
    // A negative index means no entry is selected, so there is nothing to look up or write.
    if (selection < 0) return;
    const bool colour = IsColourCamera(camera);
    switch (id) {
        case kDebayer:
            // Written for colour cameras only. The value comes from the entry's item data and not
            // from its position, because the entries change with the camera.
            if (colour)
                camera.put_Option(VANDRELCAM_OPTION_DEMOSAIC,
                                  controls::ItemData(m_hWnd, kDebayer, selection));
            break;
        case kToneMapping:
            // The entries of this list are fixed, so the position alone is enough to find the
            // value.
            if (colour) camera.put_Option(VANDRELCAM_OPTION_CURVE, ToneMappingValue(selection));
            break;
        case kShutterMode:
            TakeShutterMode(camera, selection);
            break;
        case kReadoutMode:
            TakeReadoutMode(camera, selection);
            break;
        default:
            break;
    }
}

}  // namespace vandrel::twain
#endif
