#if defined(_WIN32)
#include "twain/win32/panels/sensor_pages.h"

namespace vandrel::twain {

// The target edit gets Enter as the panel's message instead of the dialog's
// default button.
void CCoolPage::OnWindowReady() {
    enterHook_.message = kMsgPanelEnter;
    pages::SubclassEnterKey(enterHook_, m_hWnd, ::GetDlgItem(m_hWnd, CoolingRules::kTarget));
}

// The hook record goes with this object: the edit gets its own procedure back.
CCoolPage::~CCoolPage() {
    const HWND edit = m_hWnd ? ::GetDlgItem(m_hWnd, CoolingRules::kTarget) : nullptr;
    if (edit && enterHook_.previous) {
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(enterHook_.previous));
        ::RemovePropW(edit, L"{0DC45DC8-27AD-4415-BB1B-8749A159A200}");
    }
}

}  // namespace vandrel::twain
#endif
