/*
 * Passes the speed dialog's activation, slider moves and refresh messages to SpeedPageRules, which
 * works on the camera and a view of the dialog. Both helpers are built anew for each call, so they
 * carry nothing from one message to the next.
 */
#include "dshow/pages/win32/speed_page.h"

#include "dshow/pages/page_messages.h"
#include "dshow/pages/speed_page_rules.h"
#include "dshow/pages/win32/dialog_page_view.h"

namespace vandrel::pages {

HRESULT CSpeedPropertyPage::OnActivate() {
    TranslatePage();
    DialogPageView view(Window(), langId());
    // Without a camera the page is still translated and marked active.
    if (Cam()) SpeedPageRules(*Cam(), view).SetUp();
    MarkActive();
    return S_OK;
}

INT_PTR CSpeedPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (!Cam()) return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    DialogPageView view(dialog, langId());
    SpeedPageRules rules(*Cam(), view);
    if (message == WM_HSCROLL) {
        // Scrolling before activation is swallowed and never reaches the rules.
        if (Active()) {
            const SliderMove move = SliderMoveOf(lParam);
            rules.OnSlider(move.slider, move.position);
        }
        return TRUE;
    }
    if (message == PageMsgRefresh) {
        rules.Refresh();
        return TRUE;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

}  // namespace vandrel::pages
