/*
 * Wraps the Win32 dialog, trackbar and combo box calls so that a panel addresses a control by
 * dialog handle and id. The helpers hold no state: the control is looked up on each call and is
 * the only place its value lives. Failures are not reported separately; the list helpers pass on
 * the control's own negative results for the caller to test.
 */
#pragma once
// Small helpers the image panels share for their dialog's controls: slider
// ranges and positions, texts, check states, and the localised lookup.
#if defined(_WIN32)
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <string>

#include "dshow/mui/win32/mui.h"

namespace vandrel::twain::controls {

// Null when the dialog has no direct child with this id; a message sent to a null handle has no
// effect and yields 0.
inline HWND Item(HWND dialog, int id) {
    return ::GetDlgItem(dialog, id);
}
// Only the second message asks for a redraw, so a new range costs one repaint.
inline void SetSliderRange(HWND dialog, int id, int min, int max) {
    ::SendMessageW(Item(dialog, id), TBM_SETRANGEMIN, FALSE, min);
    ::SendMessageW(Item(dialog, id), TBM_SETRANGEMAX, TRUE, max);
}
// The trackbar limits the position to its range, so the range has to be set first.
inline void SetSlider(HWND dialog, int id, int position) {
    ::SendMessageW(Item(dialog, id), TBM_SETPOS, TRUE, position);
}
inline int Slider(HWND dialog, int id) {
    return static_cast<int>(::SendMessageW(Item(dialog, id), TBM_GETPOS, 0, 0));
}
inline void SetText(HWND dialog, int id, const std::wstring& text) {
    ::SetDlgItemTextW(dialog, id, text.c_str());
}
inline void SetNumber(HWND dialog, int id, long long value) {
    SetText(dialog, id, std::to_wstring(value));
}
// Up to 256 characters.
inline std::wstring Text(HWND dialog, int id) {
    wchar_t text[257] = {};
    ::GetDlgItemTextW(dialog, id, text, 257);
    return text;
}
inline void Enable(HWND dialog, int id, bool enable) {
    ::EnableWindow(Item(dialog, id), enable);
}
inline void SetCheck(HWND dialog, int id, bool checked) {
    ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
inline bool Checked(HWND dialog, int id) {
    // The third, indeterminate state of a check box counts as unchecked.
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
// The control whose window sent a scroll message (its lParam).
inline int ScrollSource(LPARAM lParam) {
    // A null lParam means the message came from the window's own scroll bar, which is reported as
    // 0.
    return lParam ? ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
}
inline std::wstring Translated(const wchar_t* english) {
    return mui::MuiLookup(english, 0);
}
inline void AddItem(HWND dialog, int id, const std::wstring& text, LPARAM data = 0) {
    // The returned index is used for the data because a sorted box may insert the text anywhere; a
    // negative one means nothing was added.
    const LRESULT index =
        ::SendMessageW(Item(dialog, id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) ::SendMessageW(Item(dialog, id), CB_SETITEMDATA, index, data);
}
inline void ClearItems(HWND dialog, int id) {
    ::SendMessageW(Item(dialog, id), CB_RESETCONTENT, 0, 0);
}
// An index of -1 clears the selection. The box sends no CBN_SELCHANGE for this, so dependent
// controls need their own update.
inline void Select(HWND dialog, int id, int index) {
    ::SendMessageW(Item(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
// Gives -1 when no entry is selected.
inline int Selection(HWND dialog, int id) {
    return static_cast<int>(::SendMessageW(Item(dialog, id), CB_GETCURSEL, 0, 0));
}
// An invalid index gives -1 (CB_ERR), which can't be told from a stored -1.
inline LPARAM ItemData(HWND dialog, int id, int index) {
    return ::SendMessageW(Item(dialog, id), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}
inline int ItemCount(HWND dialog, int id) {
    return static_cast<int>(::SendMessageW(Item(dialog, id), CB_GETCOUNT, 0, 0));
}

}  // namespace vandrel::twain::controls
#endif
