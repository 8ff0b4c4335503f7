/*
 * Connects the miscellaneous dialogs to one set of rules. The variant chosen at construction and
 * the camera facts read at connection are the state kept here; the view and the rules are built
 * anew for each activation or message and work on the camera directly.
 */
#include "dshow/pages/win32/misc_pages.h"

#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/dialog_page_view.h"
#include "dshow/pages/win32/misc_held_camera.h"

namespace vandrel::pages {

// The class name must lead to a page row whose dialog has a variant, because the variant is bound
// by reference.
CMiscPropertyPage::CMiscPropertyPage(const char* pageClass, ::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf(pageClass), outer),
      variant_(*MiscVariantOf(PageRowOf(pageClass).dialog)) {}

HRESULT CMiscPropertyPage::OnConnect(::IUnknown* object) {
    const HRESULT hr = CMuiPropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    // Cleared first, so that a new connection without a held camera does not keep the facts of the
    // last one.
    facts_ = {};
    if (ICam* held = FilterHeldCamera(object)) facts_ = ReadMiscCameraFacts(*held);
    return hr;
}

HRESULT CMiscPropertyPage::OnActivate() {
    TranslatePage();
    DialogPageView view(Window(), langId());
    if (Cam()) MiscPageRules(*Cam(), view, variant_, facts_).SetUp();
    MarkActive();
    return S_OK;
}

INT_PTR CMiscPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (!Cam()) return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    DialogPageView view(dialog, langId());
    MiscPageRules rules(*Cam(), view, variant_, facts_);
    switch (message) {
        case WM_COMMAND:
            // Zero is BN_CLICKED; other notifications, such as a combo box's CBN_SELCHANGE (1),
            // are swallowed.
            if (Active() && HIWORD(wParam) == 0) rules.OnCommand(LOWORD(wParam));
            return TRUE;
        case WM_HSCROLL:
            if (Active()) {
                const SliderMove move = SliderMoveOf(lParam);
                rules.OnSlider(move.slider, move.position);
            }
            return TRUE;
        case PageMsgRefresh:
            rules.Refresh();
            return TRUE;
        default:
            return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    }
}

}  // namespace vandrel::pages
