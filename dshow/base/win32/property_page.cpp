/*
 * Keeps a COM property page's dialog, site and connected object in step with the calls its frame
 * makes. Activate creates the dialog, Show and Move act on it, and Deactivate destroys it; a call
 * that finds no window, or an Activate that finds one, gets E_UNEXPECTED. SetObjects drives the
 * connect and disconnect hooks, and Apply needs both a connected object and a site. Dialog
 * messages find their page through a pointer kept in the window's DWLP_USER slot.
 */
#if defined(_WIN32)
#include "dshow/base/win32/property_page.h"

#include <cwchar>

namespace vandrel::dshow {
namespace {

// A task-memory copy of the module's string `id`; null when it has none.
LPOLESTR TaskString(HINSTANCE module, int id) {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text need not be null-terminated, so the copy adds its own
    // terminator.
    const int length =
        ::LoadStringW(module, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return nullptr;
    // Two bytes for each character and one more for the terminator: a title of 5 characters takes
    // 12 bytes.
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc((static_cast<size_t>(length) + 1) * 2));
    if (!copy) return nullptr;
    std::wmemcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

}  // namespace

CBasePropertyPage::CBasePropertyPage(IUnknown* outer, HINSTANCE module, int dialogId, int titleId)
    : CUnknown(outer), module_(module), dialogId_(dialogId), titleId_(titleId) {}

CBasePropertyPage::~CBasePropertyPage() {
    // The window holds a raw pointer to this page, so it must go first. Messages sent during this
    // call reach the base OnReceiveMessage, as the derived part is already destroyed.
    if (window_) ::DestroyWindow(window_);
    if (site_) site_->Release();
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage*>(this), out);
    return CUnknown::NonDelegatingQueryInterface(riid, out);
}

HRESULT CBasePropertyPage::SetPageSite(IPropertyPageSite* site) {
    if (site) {
        // A second site is refused until a null one clears the first, which keeps AddRef and
        // Release paired.
        if (site_) return E_UNEXPECTED;
        site_ = site;
        site_->AddRef();
        return S_OK;
    }
    if (!site_) return E_UNEXPECTED;
    site_->Release();
    site_ = nullptr;
    return S_OK;
}

HWND CBasePropertyPage::CreatePageDialog(HWND parent) const {
    return ::CreateDialogParamW(module_, MAKEINTRESOURCEW(dialogId_), parent, &DialogProc,
                                reinterpret_cast<LPARAM>(this));
}

HRESULT CBasePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (!rect) return E_POINTER;
    if (window_) return E_UNEXPECTED;
    // WM_INITDIALOG arrives inside this call, so DialogProc has already set window_ by the time
    // the handle is returned.
    window_ = CreatePageDialog(parent);
    if (!window_) return E_OUTOFMEMORY;
    OnActivate();
    Move(rect);
    return Show(SW_SHOWNORMAL);
}

HRESULT CBasePropertyPage::Deactivate() {
    if (!window_) return E_UNEXPECTED;
    // The hook runs while the window still exists, so it can still read the controls.
    OnDeactivate();
    ::DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
}

SIZE CBasePropertyPage::DialogSize() const {
    SIZE size{0, 0};
    // Its procedure sees no page: a hidden measure sends the hooks nothing.
    HWND measure = ::CreateDialogParamW(module_, MAKEINTRESOURCEW(dialogId_), ::GetDesktopWindow(),
                                        &DialogProc, 0);
    if (!measure) return size;
    RECT client{};
    ::GetWindowRect(measure, &client);
    // The extent of the whole window, frame included, although the variable is called `client`.
    size.cx = client.right - client.left;
    size.cy = client.bottom - client.top;
    ::DestroyWindow(measure);
    return size;
}

HRESULT CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    *info = PROPPAGEINFO{};
    info->cb = sizeof(PROPPAGEINFO);
    // The caller owns the title and frees it as task memory. A missing string leaves it null and
    // the call still succeeds.
    info->pszTitle = TaskString(module_, titleId_);
    info->size = DialogSize();
    return S_OK;
}

HRESULT CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count == 1) {
        if (!objects || !objects[0]) return E_POINTER;
        // Cleared before the hooks run, so a SetDirty made from OnConnect is kept. An object
        // already connected is disconnected before the new one comes in.
        dirty_ = false;
        if (connected_) OnDisconnect();
        const HRESULT hr = OnConnect(objects[0]);
        connected_ = SUCCEEDED(hr);
        return hr;
    }
    if (count == 0) {
        dirty_ = false;
        if (!connected_) return S_OK;
        // Dropped before the hook, so a failing OnDisconnect is not run again by the next empty
        // call.
        connected_ = false;
        return OnDisconnect();
    }
    return E_UNEXPECTED;
}

HRESULT CBasePropertyPage::Show(UINT command) {
    if (!window_) return E_UNEXPECTED;
    if (command != SW_SHOW && command != SW_SHOWNORMAL && command != SW_HIDE) return E_INVALIDARG;
    ::ShowWindow(window_, static_cast<int>(command));
    ::InvalidateRect(window_, nullptr, TRUE);
    return S_OK;
}

HRESULT CBasePropertyPage::Move(LPCRECT rect) {
    if (!rect) return E_POINTER;
    if (!window_) return E_UNEXPECTED;
    ::MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 TRUE);
    return S_OK;
}

HRESULT CBasePropertyPage::IsPageDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

HRESULT CBasePropertyPage::Apply() {
    if (!connected_ || !site_) return E_UNEXPECTED;
    if (!dirty_) return S_OK;
    const HRESULT hr = OnApplyChanges();
    // A failed apply leaves the page dirty, so the next Apply tries the changes again.
    if (SUCCEEDED(hr)) dirty_ = false;
    return hr;
}

void CBasePropertyPage::SetDirty() {
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* page = reinterpret_cast<CBasePropertyPage*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and get default
    // handling, as do those of the measuring dialog.
    if (!page) return message == WM_INITDIALOG;
    // The hooks see the page's own window from its first message on.
    if (message == WM_INITDIALOG) page->window_ = window;
    return page->OnReceiveMessage(window, message, wParam, lParam);
}

}  // namespace vandrel::dshow
#endif
