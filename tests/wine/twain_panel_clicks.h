#pragma once
// What a person does on a settings panel, as the panel's window receives it:
// a click on a button, a choice in a drop-down list, a slider moved.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>

namespace vandrel::testing {

inline void ClickButton(HWND panel, int id) {
    SendMessageW(GetDlgItem(panel, id), BM_CLICK, 0, 0);
}

inline bool IsChecked(HWND panel, int id) {
    return IsDlgButtonChecked(panel, id) == BST_CHECKED;
}

inline void ChooseEntry(HWND panel, int id, int index) {
    const HWND list = GetDlgItem(panel, id);
    SendMessageW(list, CB_SETCURSEL, index, 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

inline int ChosenEntry(HWND panel, int id) {
    return static_cast<int>(SendDlgItemMessageW(panel, id, CB_GETCURSEL, 0, 0));
}

inline int EntryCount(HWND panel, int id) {
    return static_cast<int>(SendDlgItemMessageW(panel, id, CB_GETCOUNT, 0, 0));
}

inline std::wstring EntryText(HWND panel, int id, int index) {
    wchar_t text[128] = {};
    SendDlgItemMessageW(panel, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

inline std::wstring ControlText(HWND panel, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(panel, id, text, 256);
    return text;
}

// The slider dragged to `position` and let go.
inline void MoveSlider(HWND panel, int id, int position) {
    const HWND slider = GetDlgItem(panel, id);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(panel, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(slider));
}

inline int SliderPosition(HWND panel, int id) {
    return static_cast<int>(SendDlgItemMessageW(panel, id, TBM_GETPOS, 0, 0));
}
inline int SliderMin(HWND panel, int id) {
    return static_cast<int>(SendDlgItemMessageW(panel, id, TBM_GETRANGEMIN, 0, 0));
}
inline int SliderMax(HWND panel, int id) {
    return static_cast<int>(SendDlgItemMessageW(panel, id, TBM_GETRANGEMAX, 0, 0));
}

}  // namespace vandrel::testing
