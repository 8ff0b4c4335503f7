/*
 * Shows one stored setting, the white-balance mode, as a check box: it is read from the registry
 * when the dialog is created and written back at each click, without waiting for an Apply.
 */
#include "dshow/pages/win32/global_page.h"

#include "dshow/pages/global_page_rules.h"
#include "dshow/pages/win32/dialog_page_view.h"
#include "dshow/server/server_settings.h"
#include "win/win32/win32_services.h"

namespace vandrel::pages {

HRESULT CGlobalPropertyPage::OnActivate() {
    TranslatePage();
    DialogPageView view(Window(), langId());
    AppendReopenNote(view);
    MarkActive();
    return S_OK;
}

INT_PTR CGlobalPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::CheckDlgButton(dialog, kAwbRgbCheck,
                         dshow::ReadAwbRgb(win::Win32Registry()) ? BST_CHECKED : BST_UNCHECKED);
        return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    }
    if (message == WM_COMMAND) {
        // Counts only once OnActivate has called MarkActive. Other commands are swallowed as
        // handled, without reaching the base class.
        if (Active() && LOWORD(wParam) == kAwbRgbCheck && HIWORD(wParam) == BN_CLICKED)
            WriteAwbRgb(win::Win32Registry(),
                        ::IsDlgButtonChecked(dialog, kAwbRgbCheck) == BST_CHECKED);
        return TRUE;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

}  // namespace vandrel::pages
