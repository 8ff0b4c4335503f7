/*
 * Shows the camera's automatic exposure settings in the dialog's controls and writes them back
 * only when OK is pressed. In between, the controls alone hold the edited values, so Cancel needs
 * no undo. Opening fills the policy list and the limits first and reads the camera last. Times are
 * milliseconds in the controls and a thousand times that at the camera. When the gain isn't shown,
 * the policy is neither read into the list nor written back.
 */
#if defined(_WIN32)
#include "twain/win32/panels/auto_exposure_dialog.h"

#include <cstdio>

#include "twain/panels/exposure_rules.h"
#include "twain/source/settings_store.h"
#include "twain/win32/panels/panel_controls.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {
namespace {

constexpr int kPolicy = 1452;
constexpr int kTimeEdit = 1041, kGainEdit = 1449, kGainUpDown = 1448;
constexpr int kThresholdEdit = 1097, kPercentEdit = 1057;
constexpr int kTimeRange = 1453, kGainRange = 1454, kThresholdRange = 1182;
constexpr int kPeakOn = 1221, kPeakOff = 1209;
constexpr int kTips = 1186;
constexpr int kDefaults = 1099;
constexpr int kDefaultPolicy = 1;
constexpr uint32_t kDefaultGain = 500;
constexpr wchar_t kRememberedPercent[] = L"AePercent";

constexpr wchar_t kTipText[] =
    L"Tips: Calculate the average brightness of specified percentage top brightest pixels in "
    L"interest area. Enable the peak mode option when the background is dark and the target is "
    L"overexposed in average mode. Frame rate may be affected when this option is enabled due "
    L"to higher CPU consumption.";

// Falls back to the first row when no row has the field, so the table must not be empty, and a
// field left out of it would quietly take another field's limits.
const AutoExposureRange& RangeOf(AutoExposureField field) {
    for (const AutoExposureRange& range : AutoExposureRanges())
        if (range.field == field) return range;
    return AutoExposureRanges().front();
}

// Builds the hint beside an edit field. With untranslated words, a time row from 1 to 100 with
// default 50 gives "(Range:[1, 100], Default:50ms)"; rows other than time have no unit. The whole
// text has to fit in 128 wide characters, terminator included.
std::wstring RangeLabel(const AutoExposureRange& range) {
    const std::wstring word = controls::Translated(L"Range");
    const std::wstring byDefault = controls::Translated(L"Default");
    const wchar_t* unit = range.field == AutoExposureField::kTime ? L"ms" : L"";
    wchar_t text[128];
    std::swprintf(text, 128, L"(%ls:[%u, %u], %ls:%u%ls)", word.c_str(), range.min, range.max,
                  byDefault.c_str(), range.byDefault, unit);
    return text;
}

int32_t OptionOr(ICam& camera, uint32_t option, int32_t start) {
    int32_t value = start;
    // The start value is put back on failure, so nothing the failed call may have left in value is
    // used.
    if (FAILED(camera.get_Option(option, &value))) value = start;
    return value;
}

}  // namespace

LRESULT CAutoExposureDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    mui::MuiTranslateWindow(m_hWnd);
    mui::MuiTranslateDialog(m_hWnd, 0);
    controls::SetText(m_hWnd, kTips, controls::Translated(kTipText));
    // Must come before ReadCamera, which selects a policy by its position in this list.
    FillPolicies();
    SetUpRanges();
    ReadCamera();
    return TRUE;
}

// The rows' order matters: ReadCamera and OnOk use the row index as the camera's policy number,
// with no mapping between them.
void CAutoExposureDlg::FillPolicies() {
    for (const PolicyItem& item : PolicyItems(gainShown_)) {
        std::wstring text = controls::Translated(item.text);
        if (item.suffix) text += L" (" + controls::Translated(item.suffix) + L")";
        controls::AddItem(m_hWnd, kPolicy, text);
    }
}

void CAutoExposureDlg::SetUpRanges() {
    for (const AutoExposureRange& range : AutoExposureRanges()) {
        ::SendMessageW(controls::Item(m_hWnd, range.upDown), UDM_SETRANGE32, range.min, range.max);
        ::SendMessageW(controls::Item(m_hWnd, range.edit), EM_LIMITTEXT, range.textLimit, 0);
    }
    controls::SetText(m_hWnd, kTimeRange, RangeLabel(RangeOf(AutoExposureField::kTime)));
    controls::SetText(m_hWnd, kGainRange, RangeLabel(RangeOf(AutoExposureField::kGain)));
    controls::SetText(m_hWnd, kThresholdRange, RangeLabel(RangeOf(AutoExposureField::kThreshold)));
}

// Sets both buttons so that exactly one is checked. The percent is shown even with peak mode off,
// because OnOk checks and remembers it either way.
void CAutoExposureDlg::SetPeakMode(bool enabled, uint32_t percent) {
    controls::SetCheck(m_hWnd, kPeakOn, enabled);
    controls::SetCheck(m_hWnd, kPeakOff, !enabled);
    controls::SetNumber(m_hWnd, kPercentEdit, percent);
}

void CAutoExposureDlg::ReadCamera() {
    // The table's default is in milliseconds; the factor brings it to the camera's unit, which is
    // divided by 1000 again for display. That division drops fractions: 1500 from the camera shows
    // as 1.
    uint32_t time = RangeOf(AutoExposureField::kTime).byDefault * 1000;
    uint16_t gain = kDefaultGain;
    uint32_t readTime = 0;
    uint16_t readGain = kDefaultGain;
    // Time and gain are replaced together or not at all, so a failed read shows both defaults.
    if (SUCCEEDED(camera_.get_MaxAutoExpoTimeAGain(&readTime, &readGain))) {
        time = readTime;
        gain = readGain;
    }
    const int32_t policy = OptionOr(camera_, VANDRELCAM_OPTION_AUTOEXP_POLICY, kDefaultPolicy);
    const int32_t threshold = OptionOr(camera_, VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, 5);
    const int32_t percent = OptionOr(camera_, VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 10);
    controls::SetNumber(m_hWnd, kTimeEdit, time / 1000);
    controls::SetNumber(m_hWnd, kGainEdit, gain);
    controls::SetNumber(m_hWnd, kThresholdEdit, threshold);
    // OnOk stores 0 at the camera when peak mode is off, which loses the user's percent; the
    // remembered registry value is passed along for that case.
    const PeakMode peak =
        PeakModeShown(percent, ReadRegInt(win::Win32Registry(), kRememberedPercent, 10));
    SetPeakMode(peak.enabled, peak.percent);
    if (gainShown_) {
        controls::Select(m_hWnd, kPolicy, policy);
        return;
    }
    // Without the gain, the first policy is shown merely as a placeholder and locked, whatever the
    // camera reported.
    controls::Select(m_hWnd, kPolicy, 0);
    for (const int id : {kPolicy, kGainEdit, kGainUpDown}) controls::Enable(m_hWnd, id, false);
}

// Changes the controls only; the camera keeps its settings until OK.
void CAutoExposureDlg::Defaults() {
    if (gainShown_) {
        controls::Select(m_hWnd, kPolicy, kDefaultPolicy);
        controls::SetNumber(m_hWnd, kGainEdit, kDefaultGain);
    }
    controls::SetNumber(m_hWnd, kTimeEdit, RangeOf(AutoExposureField::kTime).byDefault);
    controls::SetNumber(m_hWnd, kThresholdEdit, RangeOf(AutoExposureField::kThreshold).byDefault);
    SetPeakMode(false, RangeOf(AutoExposureField::kPercent).byDefault);
}

void CAutoExposureDlg::OnOk() {
    const AutoExposureTexts texts{
        controls::Text(m_hWnd, kTimeEdit), controls::Text(m_hWnd, kGainEdit),
        controls::Text(m_hWnd, kThresholdEdit), controls::Text(m_hWnd, kPercentEdit)};
    // All fields are checked before the first write, so bad input never leaves the camera half
    // updated.
    const AutoExposureCheck check = CheckAutoExposure(texts, gainShown_);
    if (check.failed) {
        // Moves the focus to the offending field through the dialog manager, which keeps its
        // default button state right, as a plain SetFocus would not. The dialog stays open for
        // correction.
        const HWND edit = controls::Item(m_hWnd, RangeOf(*check.failed).edit);
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        mui::MuiMessageBox(0, m_hWnd, L"The input value is invalid.", nullptr, MB_ICONWARNING);
        return;
    }
    const AutoExposureValues& values = check.values;
    camera_.put_MaxAutoExpoTimeAGain(values.timeMs * 1000, static_cast<uint16_t>(values.gain));
    if (gainShown_)
        camera_.put_Option(VANDRELCAM_OPTION_AUTOEXP_POLICY, controls::Selection(m_hWnd, kPolicy));
    camera_.put_Option(VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, static_cast<int32_t>(values.threshold));
    const bool peakOn = controls::Checked(m_hWnd, kPeakOn);
    // Peak mode has no switch of its own here: 0 means off. With 25 typed and peak mode off, the
    // camera gets 0 while "AePercent" keeps 25 for the next opening.
    camera_.put_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT,
                       peakOn ? static_cast<int32_t>(values.percent) : 0);
    WriteRegInt(win::Win32Registry(), kRememberedPercent, values.percent);
    EndDialog(IDOK);
}

LRESULT CAutoExposureDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (LOWORD(wParam)) {
        case kDefaults:
            if (HIWORD(wParam) == BN_CLICKED) Defaults();
            return 0;
        case IDOK:
            OnOk();
            return 0;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return 0;
        default:
            // Leaves other commands, such as edit and list notifications, to further handling.
            handled = FALSE;
            return 0;
    }
}

}  // namespace vandrel::twain
#endif
