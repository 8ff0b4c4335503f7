/*
 * Wraps the Win32 calls that the pages make on a dialog's controls. Controls are found by dialog
 * and id, except in SliderPosition, which takes the trackbar's own window. Nothing is kept between
 * calls and no failure is reported back.
 */
#include "dshow/pages/win32/dialog_controls.h"

#include <commctrl.h>

#include <vector>

namespace vandrel::pages {

void SetSliderRange(HWND dialog, int id, int lowest, int highest) {
    // Only the second message redraws, so the trackbar is painted with both limits in place.
    const HWND slider = ::GetDlgItem(dialog, id);
    ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, lowest);
    ::SendMessageW(slider, TBM_SETRANGEMAX, TRUE, highest);
}

void SetSliderPosition(HWND dialog, int id, int position) {
    ::SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

int SliderPosition(HWND slider) {
    return static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
}

void SetControlText(HWND dialog, int id, const std::wstring& text) {
    ::SetDlgItemTextW(dialog, id, text.c_str());
}

std::wstring ControlText(HWND dialog, int id, int room) {
    // One place more for the terminating null: a room of 10 needs 11.
    std::vector<wchar_t> text(static_cast<size_t>(room) + 1, L'\0');
    const UINT length = ::GetDlgItemTextW(dialog, id, text.data(), room + 1);
    return std::wstring(text.data(), length);
}

void EnableControl(HWND dialog, int id, bool enabled) {
    ::EnableWindow(::GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

void CheckControl(HWND dialog, int id, bool checked) {
    ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace vandrel::pages
