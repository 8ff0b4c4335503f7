#pragma once
// What a settings panel shows, as a person reads it: check states, list
// entries, texts and sliders; and the panels on view for a picture.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/wine/twain_panel_harness.h"

namespace vandrel::testing {

// Only the wanted panels expanded, for a picture of them; the expanded
// states go back as they were at the end, since the source stores them for
// the next tests.
class ExpandedPanels {
  public:
    ExpandedPanels(TwainPanelHarness& harness, std::initializer_list<int> wanted)
        : harness_(harness) {
        for (int dialog : kDialogs) {
            const bool want = std::find(wanted.begin(), wanted.end(), dialog) != wanted.end();
            if (!want && harness_.Expanded(dialog) && harness_.SetExpanded(dialog, false))
                changed_.push_back(dialog);
        }
        for (int dialog : wanted)
            if (!harness_.Expanded(dialog) && harness_.SetExpanded(dialog, true))
                changed_.push_back(dialog);
        harness_.Pump(std::chrono::milliseconds(200));
        // Every control painted anew before the picture.
        for (int dialog : wanted)
            if (const HWND panel = harness_.Panel(dialog))
                RedrawWindow(panel, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        harness_.Pump(std::chrono::milliseconds(200));
    }
    ~ExpandedPanels() {
        for (auto dialog = changed_.rbegin(); dialog != changed_.rend(); ++dialog)
            harness_.SetExpanded(*dialog, !harness_.Expanded(*dialog));
    }
    ExpandedPanels(const ExpandedPanels&) = delete;
    ExpandedPanels& operator=(const ExpandedPanels&) = delete;

  private:
    // Every panel's dialog, in the host's order.
    static constexpr int kDialogs[] = {145,  125,  1583, 124,  1113, 1107, 1551, 1549,
                                       129,  126,  1545, 1111, 1109, 1110, 1108, 128,
                                       1547, 1104, 1550, 1582, 127,  1546, 135,  136,
                                       1579, 1565, 1348, 146,  1090, 1085, 1553, 1580};
    TwainPanelHarness& harness_;
    std::vector<int> changed_;
};

inline bool IsChecked(HWND panel, int id) {
    return IsDlgButtonChecked(panel, id) == BST_CHECKED;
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
