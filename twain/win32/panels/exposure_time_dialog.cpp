/*
 * Lets the user type an exposure time or step it with arrows. Times are held in microseconds and
 * shown in milliseconds. The edit and the up-down are kept in step both ways, and the panel gets
 * the time on OK alone, so Cancel leaves the camera as it was.
 */
#if defined(_WIN32)
#include "twain/win32/panels/exposure_time_dialog.h"

#include <cstdio>

#include "twain/panels/exposure_rules.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kEdit = 1041;
constexpr int kUpDown = 1447;
constexpr int kRange = 1446;

}  // namespace

// Three decimals keep every microsecond: 12345 is shown as 12.345. Setting the text also raises
// EN_CHANGE, so OnTextChanged runs and passes the parsed time back to the up-down.
void CExposureTimeDlg::ShowTime(uint32_t time) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.3f", time / 1000.0);
    controls::SetText(m_hWnd, kEdit, text);
}

LRESULT CExposureTimeDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    mui::MuiTranslateWindow(m_hWnd);
    mui::MuiTranslateDialog(m_hWnd, 0);
    // The requested time is the starting value and stays when no camera is open; otherwise the
    // camera's real time is asked for.
    uint32_t value = panel_.ExpoTime();
    if (ICam* camera = panel_.OwnerCamera()) camera->get_RealExpoTime(&value);
    // The range goes in before the position, because an up-down limits its position to its range.
    const HWND upDown = controls::Item(m_hWnd, kUpDown);
    ::SendMessageW(upDown, UDM_SETRANGE32, panel_.TimeMin(), panel_.TimeMax());
    ::SendMessageW(upDown, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
    wchar_t format[64], range[96];
    std::swprintf(format, 64, L"%ls: [%%.3f, %%.3f] ms", controls::Translated(L"Range").c_str());
    std::swprintf(range, 96, format, panel_.TimeMin() / 1000.0, panel_.TimeMax() / 1000.0);
    controls::SetText(m_hWnd, kRange, range);
    ShowTime(value);
    return TRUE;
}

// The arrows step the up-down by 1 µs; when it could not take its position
// from the edit's decimal text, the edit shows the position it holds.
LRESULT CExposureTimeDlg::OnVerticalScroll(UINT, WPARAM, LPARAM, BOOL&) {
    BOOL failed = FALSE;
    const auto position = static_cast<uint32_t>(::SendMessageW(
        controls::Item(m_hWnd, kUpDown), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    if (failed) ShowTime(position);
    return 0;
}

void CExposureTimeDlg::OnTextChanged() {
    const TypedTime typed =
        ParseTypedTime(controls::Text(m_hWnd, kEdit), panel_.TimeMin(), panel_.TimeMax());
    // Half-typed or out-of-range text is passed over without a message, and the up-down keeps its
    // last good position. OnOk is where the user is told.
    if (typed.error != TypedTimeError::kNone) return;
    ::SendMessageW(controls::Item(m_hWnd, kUpDown), UDM_SETPOS32, 0,
                   static_cast<LPARAM>(typed.time));
}

void CExposureTimeDlg::OnOk() {
    const TypedTime typed =
        ParseTypedTime(controls::Text(m_hWnd, kEdit), panel_.TimeMin(), panel_.TimeMax());
    // On an error the edit gets the focus through the dialog manager, the reason is shown, and the
    // dialog stays open for another try.
    if (typed.error != TypedTimeError::kNone) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL,
                       reinterpret_cast<WPARAM>(controls::Item(m_hWnd, kEdit)), TRUE);
        mui::MuiMessageBox(0, m_hWnd, TypedTimeMessage(typed.error), nullptr, MB_ICONINFORMATION);
        return;
    }
    panel_.ApplyTypedTime(typed.time);
    EndDialog(IDOK);
}

// EN_CHANGE is tested along with the edit's id, as the edit sends other notifications too; those
// fall through and stay unhandled.
LRESULT CExposureTimeDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam);
    if (id == kEdit && HIWORD(wParam) == EN_CHANGE) {
        OnTextChanged();
        return 0;
    }
    if (id == IDOK) {
        OnOk();
        return 0;
    }
    if (id == IDCANCEL) {
        EndDialog(IDCANCEL);
        return 0;
    }
    handled = FALSE;
    return 0;
}

}  // namespace vandrel::twain
#endif
