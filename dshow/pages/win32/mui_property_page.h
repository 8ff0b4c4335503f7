#pragma once
// CMuiPropertyPage, the base of every page of the filter: the layer's
// property page with the frame's language, a translated caption and the
// filter's camera interface. A page writes each change to the camera at
// once; `active` keeps the setting-up of the controls during activation from
// writing anything.
#include <windows.h>

#include <new>

#include "api/camera/camera_interfaces.h"
#include "dshow/base/win32/property_page.h"
#include "dshow/mui/mui_lang_id.h"
#include "dshow/mui/win32/mui.h"
#include "dshow/pages/page_table.h"
#include "dshow/pages/win32/page_broadcast.h"
#include "dshow/pages/win32/page_texts.h"
#include "dshow/pages_shared/win32/enter_key_hook.h"

namespace vandrel::pages {

class CMuiPropertyPage : public dshow::CBasePropertyPage, public mui::CMuiLangID {
  public:
    // The page of `row` (its dialog and caption) in the pages' module.
    CMuiPropertyPage(const PageRow& row, ::IUnknown* outer);
    ~CMuiPropertyPage() override;

    // The frame's locale becomes the page's language.
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override;
    // The caption in the page's language.
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;

    const char* ObjectName() const { return objectName_; }

  protected:
    // Takes the object's camera interface (E_POINTER, E_NOINTERFACE, E_FAIL).
    HRESULT OnConnect(::IUnknown* object) override;
    // Releases the camera interface.
    HRESULT OnDisconnect() override;
    // Translates the dialog and marks the page active. Pages that fill their
    // controls call TranslatePage first and MarkActive last instead.
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    // Every value was written as its control moved: nothing to apply.
    HRESULT OnApplyChanges() override;
    // What a page does not consume: the dialog keeps its controls in the Tab
    // order of the frame; everything else the dialog's default handling.
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- For the pages ----
    ICam* Cam() const { return cam_; }
    bool Active() const { return active_; }
    void MarkActive() { active_ = true; }
    bool HasSite() const { return hasSite_; }
    void TranslatePage();
    // A single text in the page's language.
    const wchar_t* Text(const wchar_t* english) const { return PageText(english, langId()); }
    HWND Control(int id) const { return ::GetDlgItem(Window(), id); }
    void Broadcast(UINT message) const { BroadcastToPages(Window(), message); }
    // Hooks edit `editId` of the dialog: Enter sends `hook.message` to it.
    void HookEnterKey(EnterKeyHook& hook, int editId) {
        SubclassEnterKey(hook, Window(), Control(editId));
    }
    // The error box of the pages: the translated `message` (a format of
    // `arguments`) under the translated "Error".
    template <typename... Arguments>
    int ErrorBox(const wchar_t* message, UINT icon, Arguments... arguments) const {
        return mui::MuiMessageBox(langId(), Window(), message, L"Error", icon, arguments...);
    }

  private:
    void ReleaseCam();

    const char* const objectName_;
    ICam* cam_ = nullptr;  // one reference of ours while connected
    bool active_ = false;
    bool hasSite_ = false;
};

// The creation function of page class `Page` in the factory's form.
template <typename Page>
dshow::CUnknown* CreatePageObject(::IUnknown* outer, HRESULT* hr) {
    auto* page = new (std::nothrow) Page(outer);
    if (!page && hr) *hr = E_OUTOFMEMORY;
    return page;
}

}  // namespace vandrel::pages
