#include "dshow/pages/win32/mui_property_page.h"

#include <commctrl.h>

#include <cwchar>

#include "dshow/filter/win32/filter_interfaces.h"
#include "dshow/pages/win32/page_module.h"

namespace vandrel::pages {
namespace {

// A task-memory copy of `text`; null when memory is short.
LPOLESTR TaskCopy(const wchar_t* text) {
    const size_t length = std::wcslen(text);
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, text, length + 1);
    return copy;
}

// The common controls the pages' dialogs hold (trackbars, up-downs, list
// views, combo boxes), registered once per process before the first dialog.
void RegisterPageControls() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{
            sizeof(INITCOMMONCONTROLSEX),
            ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)registered;
}

}  // namespace

CMuiPropertyPage::CMuiPropertyPage(const PageRow& row, ::IUnknown* outer)
    : CBasePropertyPage(outer, PagesModule(), row.dialog, row.title), objectName_(row.objectName) {
    RegisterPageControls();
}

CMuiPropertyPage::~CMuiPropertyPage() {
    ReleaseCam();
}

HRESULT CMuiPropertyPage::SetPageSite(IPropertyPageSite* site) {
    const HRESULT hr = CBasePropertyPage::SetPageSite(site);
    if (FAILED(hr)) return hr;
    hasSite_ = site != nullptr;
    LCID locale = 0;
    if (site && SUCCEEDED(site->GetLocaleID(&locale))) setLangId(LOWORD(locale));
    return hr;
}

HRESULT CMuiPropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    const HRESULT hr = CBasePropertyPage::GetPageInfo(info);
    if (FAILED(hr) || !info->pszTitle) return hr;
    LPOLESTR translated = TaskCopy(PageText(info->pszTitle, langId()));
    // Short of memory the English caption stays.
    if (!translated) return hr;
    ::CoTaskMemFree(info->pszTitle);
    info->pszTitle = translated;
    return hr;
}

HRESULT CMuiPropertyPage::OnConnect(::IUnknown* object) {
    if (!object) return E_POINTER;
    ReleaseCam();
    void* face = nullptr;
    if (FAILED(object->QueryInterface(dshow::AsGuid(kIidICam), &face))) return E_NOINTERFACE;
    // The filter's camera interface has IUnknown's three slots first, as ICam does.
    cam_ = static_cast<ICam*>(face);
    if (!cam_) return E_FAIL;
    active_ = false;
    return S_OK;
}

HRESULT CMuiPropertyPage::OnDisconnect() {
    ReleaseCam();
    return S_OK;
}

void CMuiPropertyPage::ReleaseCam() {
    if (cam_) cam_->Release();
    cam_ = nullptr;
}

void CMuiPropertyPage::TranslatePage() {
    TranslatePageDialog(Window(), langId());
    setTranslated();
}

HRESULT CMuiPropertyPage::OnActivate() {
    TranslatePage();
    MarkActive();
    return S_OK;
}

HRESULT CMuiPropertyPage::OnDeactivate() {
    active_ = false;
    return S_OK;
}

HRESULT CMuiPropertyPage::OnApplyChanges() {
    return cam_ ? S_OK : E_POINTER;
}

INT_PTR CMuiPropertyPage::OnReceiveMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STYLECHANGING && wParam == static_cast<WPARAM>(GWL_EXSTYLE)) {
        reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew |= WS_EX_CONTROLPARENT;
        return TRUE;
    }
    // TRUE: the dialog manager gives the first control the focus.
    return message == WM_INITDIALOG;
}

}  // namespace vandrel::pages
