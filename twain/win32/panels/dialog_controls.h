#pragma once
// Small steps on a panel's child controls that several panels share: check
// boxes, radio groups, drop-down lists filled from a rule table, trackbars
// and labels, and the codes a panel sends through its camera device.
#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>
#include <vector>

#include "dshow/mui/win32/mui.h"
#include "twain/camera_panel/camera_panel_device.h"
#include "twain/panels/misc_rules.h"
#include "twain/panels/panel_device.h"

namespace vandrel::twain::controls {

inline HWND Item(HWND dialog, int id) {
    return ::GetDlgItem(dialog, id);
}

inline bool Checked(HWND dialog, int id) {
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

inline void SetChecked(HWND dialog, int id, bool checked) {
    ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

inline void Enable(HWND dialog, int id, bool enable) {
    ::EnableWindow(Item(dialog, id), enable);
}

// The radio buttons `ids` with only `checked` checked (none when it is not
// among them).
inline void CheckRadio(HWND dialog, std::initializer_list<int> ids, int checked) {
    for (int id : ids) SetChecked(dialog, id, id == checked);
}

inline std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A list filled with the entries' texts in the user's language, each entry's
// value as its item data.
inline void FillChoices(HWND dialog, int id, const std::vector<MiscChoice>& choices) {
    const HWND list = Item(dialog, id);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const MiscChoice& choice : choices) {
        const std::wstring text = Widen(choice.text);
        const LRESULT index = ::SendMessageW(
            list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mui::MuiLookup(text.c_str(), 0)));
        if (index >= 0) ::SendMessageW(list, CB_SETITEMDATA, index, choice.value);
    }
}

inline int EntryCount(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
}

// -1 when no entry is selected.
inline int Selection(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

inline void Select(HWND dialog, int id, int index) {
    ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

inline int32_t ItemData(HWND dialog, int id, int index) {
    return static_cast<int32_t>(::SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, index, 0));
}

inline void SetTrackRange(HWND dialog, int id, int low, int high) {
    ::SendDlgItemMessageW(dialog, id, TBM_SETRANGEMIN, FALSE, low);
    ::SendDlgItemMessageW(dialog, id, TBM_SETRANGEMAX, TRUE, high);
}

inline void SetTrackPosition(HWND dialog, int id, int position) {
    ::SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

inline int TrackPosition(HWND trackbar) {
    return static_cast<int>(::SendMessageW(trackbar, TBM_GETPOS, 0, 0));
}

inline void SetText(HWND dialog, int id, const std::string& text) {
    ::SetDlgItemTextW(dialog, id, Widen(text).c_str());
}

// The open camera's object; null while none is open.
inline ICam* CameraOf(PanelDevice* device) {
    return device && device->HasCamera() ? device->Camera() : nullptr;
}

// The code to every visible panel.
inline void NotifyPanels(PanelDevice* device, int code) {
    if (device) device->NotifyPanels(code);
}

}  // namespace vandrel::twain::controls
#endif
