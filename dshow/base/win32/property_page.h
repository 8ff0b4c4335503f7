#pragma once
// CBasePropertyPage: a COM property page (IPropertyPage) over a dialog of
// the module's resources: the frame gives it a page site and its objects,
// and activates it as a child dialog; the page keeps a dirty flag that the
// frame is told of and that Apply clears. A derived page fills the hooks.
#if defined(_WIN32)
#include <ocidl.h>
#include <windows.h>

#include "dshow/base/win32/com_unknown.h"

namespace vandrel::dshow {

class CBasePropertyPage : public CUnknown, public IPropertyPage {
  public:
    // The dialog `dialogId` and the title string `titleId` of `module`.
    CBasePropertyPage(::IUnknown* outer, HINSTANCE module, int dialogId, int titleId);
    ~CBasePropertyPage() override;

    VANDREL_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** out) override;

    // IPropertyPage
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, ::IUnknown** objects) override;
    HRESULT STDMETHODCALLTYPE Show(UINT command) override;
    HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

  protected:
    virtual HRESULT OnConnect(::IUnknown*) { return S_OK; }
    virtual HRESULT OnDisconnect() { return S_OK; }
    virtual HRESULT OnActivate() { return S_OK; }
    virtual HRESULT OnDeactivate() { return S_OK; }
    virtual HRESULT OnApplyChanges() { return S_OK; }
    // The dialog's messages (WM_INITDIALOG included).
    virtual INT_PTR OnReceiveMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

    // Marks the page changed and tells the frame, which enables its Apply.
    void SetDirty();
    bool Dirty() const { return dirty_; }
    HWND Window() const { return window_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog's size, from a hidden instance of it.
    SIZE DialogSize() const;
    HWND CreatePageDialog(HWND parent) const;

    const HINSTANCE module_;
    const int dialogId_;
    const int titleId_;
    IPropertyPageSite* site_ = nullptr;  // a reference of ours
    HWND window_ = nullptr;
    bool dirty_ = false;
    bool connected_ = false;
};

}  // namespace vandrel::dshow
#endif
