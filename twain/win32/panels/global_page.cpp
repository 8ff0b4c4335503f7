/*
 * Connects two check boxes to the data source's switches: their state is loaded once when the
 * dialog starts, and each click is passed straight on. No camera is involved.
 */
#if defined(_WIN32)
#include "twain/win32/panels/global_page.h"

#include "dshow/mui/win32/mui.h"
#include "twain/panels/global_rules.h"
#include "twain/win32/panels/dialog_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kByteOrder = 1468;
constexpr int kRgbWhiteBalance = 1469;

// The box's translated caption with the note that it waits for the next open.
void AddReopenNote(HWND dialog) {
    // Room for 255 characters and the terminator; a longer caption would be cut before the note is
    // added.
    wchar_t caption[256] = {};
    ::GetDlgItemTextW(dialog, kRgbWhiteBalance, caption, 256);
    const wchar_t* note = mui::MuiLookup(L"Take effect after reopening the camera", 0);
    const win::WideString text = CaptionWithNote(reinterpret_cast<const win::WCHAR*>(caption),
                                                 reinterpret_cast<const win::WCHAR*>(note));
    if (!text.empty())
        ::SetDlgItemTextW(dialog, kRgbWhiteBalance, reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace

LRESULT CGlobalPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // Translation must come first, because AddReopenNote reads the caption as it stands and
    // appends to it.
    mui::MuiTranslateDialog(m_hWnd, 0);
    AddReopenNote(m_hWnd);
    // The pointer itself serves as the enable flag, so null disables both boxes and the next line
    // leaves them without a state.
    for (int id : {kByteOrder, kRgbWhiteBalance}) controls::Enable(m_hWnd, id, switches_);
    if (!switches_) return 0;
    controls::SetChecked(m_hWnd, kByteOrder, switches_->SwapRedBlue());
    controls::SetChecked(m_hWnd, kRgbWhiteBalance, RgbWhiteBalanceSetting(*switches_));
    return 0;
}

LRESULT CGlobalPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam);
    if (!switches_ || HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    const bool checked = controls::Checked(m_hWnd, id);
    if (id == kByteOrder) TakeByteOrder(*switches_, checked);
    if (id == kRgbWhiteBalance) TakeRgbWhiteBalance(*switches_, checked);
    return 0;
}

}  // namespace vandrel::twain
#endif
