/*
 * Connects the dialog's sliders to PrecisePageRules. The rules object is built anew for an
 * activation or a message, over the camera and a view of the dialog, so the page keeps no state of
 * its own.
 */
#include "dshow/pages/win32/precise_page.h"

#include "dshow/pages/page_messages.h"
#include "dshow/pages/precise_page_rules.h"
#include "dshow/pages/win32/dialog_page_view.h"

namespace vandrel::pages {

namespace {

bool RefreshesThePage(UINT message) {
    return message == PageMsgRefresh || message == PageMsgFormatChanged ||
           message == PageMsgSamplingChanged || message == PageMsgLowNoiseChanged;
}

}  // namespace

HRESULT CPrecisePropertyPage::OnActivate() {
    TranslatePage();
    DialogPageView view(Window(), langId());
    if (Cam()) PrecisePageRules(*Cam(), view).SetUp();
    MarkActive();
    return S_OK;
}

INT_PTR CPrecisePropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (!Cam()) return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    DialogPageView view(dialog, langId());
    PrecisePageRules rules(*Cam(), view);
    if (message == WM_HSCROLL) {
        // Slider messages that SetUp causes arrive before MarkActive, so they are consumed here
        // without a write to the camera. Refreshing below needs no such test.
        if (Active()) {
            const SliderMove move = SliderMoveOf(lParam);
            rules.OnSlider(move.slider, move.position);
        }
        return TRUE;
    }
    if (RefreshesThePage(message)) {
        rules.Refresh();
        return TRUE;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

}  // namespace vandrel::pages
