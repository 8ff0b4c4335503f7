/*
 * Drives the colour pages by turning window messages into calls on ColourPageRules, with the
 * dialog id selecting the variant. The rules and their view are built anew for each message, so
 * lasting state has to live in the camera, the controls or the page. A one-shot white balance
 * answers on another thread; its callbacks post a message, and the page handles the result on its
 * own thread.
 */
#include "dshow/pages/win32/colour_pages.h"

#include "dshow/pages/colour_page_rules.h"
#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/dialog_page_view.h"

namespace vandrel::pages {

namespace {

// The camera's threads call these: they only post to the page's window.
void TempTintResult(int temperature, int tint, void* context) {
    // The context is the dialog handle given to OnCommand below. The page may be closed before the
    // answer comes, hence the IsWindow test.
    HWND window = static_cast<HWND>(context);
    if (::IsWindow(window))
        ::PostMessageW(window, PageMsgTempTint, static_cast<WPARAM>(temperature),
                       static_cast<LPARAM>(tint));
}

// The gains are not passed on: the posted message carries no data and just triggers
// OnGainsChanged.
void GainResult(const int*, void* context) {
    HWND window = static_cast<HWND>(context);
    if (::IsWindow(window)) ::PostMessageW(window, PageMsgData, 0, 0);
}

}  // namespace

CColorBasePropertyPage::CColorBasePropertyPage(const char* pageClass, ::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf(pageClass), outer), dialogId_(PageRowOf(pageClass).dialog) {}

HRESULT CColorBasePropertyPage::OnActivate() {
    TranslatePage();
    DialogPageView view(Window(), langId());
    if (Cam()) ColourPageRules(*Cam(), view, dialogId_).SetUp();
    MarkActive();
    return S_OK;
}

INT_PTR CColorBasePropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    // The rules need a camera reference, so without a camera everything goes to the base page.
    if (!Cam()) return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    DialogPageView view(dialog, langId());
    ColourPageRules rules(*Cam(), view, dialogId_);
    switch (message) {
        case WM_COMMAND:
            if (Active() && HIWORD(wParam) == 0)
                rules.OnCommand(LOWORD(wParam), {&TempTintResult, &GainResult, dialog});
            return TRUE;
        case WM_HSCROLL:
            if (Active()) {
                const SliderMove move = SliderMoveOf(lParam);
                rules.OnSlider(move.slider, move.position);
            }
            return TRUE;
        case PageMsgTempTint:
            // Casting back to int restores the sign: a tint of -5 travels as a wide LPARAM and
            // arrives as -5.
            rules.OnTempTint(static_cast<int>(wParam), static_cast<int>(lParam));
            return TRUE;
        case PageMsgData:
            rules.OnGainsChanged();
            return TRUE;
        case PageMsgRefresh:
            rules.Refresh();
            return TRUE;
        default:
            return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    }
}

}  // namespace vandrel::pages
