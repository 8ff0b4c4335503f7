// The layer's property page base under Wine, as a property frame drives it:
// page info from the module's dialog and title string, objects connected and
// disconnected, the dialog activated as a child, a change marking the page
// dirty and telling the site, Apply clearing it through the page's hook.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "dshow/base/win32/property_page.h"

namespace {

// These ids must match the resources of the module that GetModuleHandleW(nullptr) names, the test
// executable: a dialog, a title string that reads "Size", and an edit control inside that dialog.
constexpr int kDialog = 100;
constexpr int kTitle = 112;
constexpr int kEdit = 1001;

// The frame's side: records the status changes the page reports.
class RecordingSite final : public IPropertyPageSite {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // One pointer answers for both ids, because IPropertyPageSite derives from IUnknown.
        if (riid != IID_IUnknown && riid != IID_IPropertyPageSite) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the test's own hold and nothing is deleted at zero, since the site
    // lives on the test's stack. A final count of 1 therefore means the page released what it
    // took.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD flags) override {
        // Flags accumulate, so a status reported earlier can still be checked after later calls.
        statusFlags |= flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    ULONG refs = 1;
    DWORD statusFlags = 0;
};

// Counts of the page's hook calls. They live outside the page, which holds a reference to them, so
// they must outlive it.
struct Calls {
    int connect = 0, disconnect = 0, activate = 0, deactivate = 0, apply = 0;
};

class EditPage final : public vandrel::dshow::CBasePropertyPage {
  public:
    explicit EditPage(Calls& calls)
        : CBasePropertyPage(nullptr, GetModuleHandleW(nullptr), kDialog, kTitle), calls_(calls) {}
    HWND Edit() const { return GetDlgItem(Window(), kEdit); }

  protected:
    HRESULT OnConnect(IUnknown*) override { return ++calls_.connect, S_OK; }
    HRESULT OnDisconnect() override { return ++calls_.disconnect, S_OK; }
    HRESULT OnActivate() override { return ++calls_.activate, S_OK; }
    HRESULT OnDeactivate() override { return ++calls_.deactivate, S_OK; }
    HRESULT OnApplyChanges() override { return ++calls_.apply, S_OK; }
    // An edit control reports a change as WM_COMMAND, with its id in the low word and EN_CHANGE in
    // the high word. TRUE for WM_INITDIALOG lets the dialog manager set the default focus; other
    // messages return 0, meaning unhandled.
    INT_PTR OnReceiveMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_COMMAND && LOWORD(wParam) == kEdit && HIWORD(wParam) == EN_CHANGE) {
            SetDirty();
            return TRUE;
        }
        return message == WM_INITDIALOG;
    }

  private:
    Calls& calls_;
};

TEST(PropertyPage, RunsThroughAFramesSteps) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Calls calls;
    // No delete follows: the reference taken through the query below keeps the page alive, and the
    // single Release at the end destroys it.
    auto* page = new EditPage(calls);
    IPropertyPage* face = nullptr;
    ASSERT_EQ(page->NonDelegatingQueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&face)),
              S_OK);
    RecordingSite site;
    ASSERT_EQ(face->SetPageSite(&site), S_OK);
    EXPECT_EQ(face->SetPageSite(&site), E_UNEXPECTED) << "a second site";

    PROPPAGEINFO info{};
    ASSERT_EQ(face->GetPageInfo(&info), S_OK);
    ASSERT_NE(info.pszTitle, nullptr);
    EXPECT_EQ(std::wstring(info.pszTitle), L"Size");
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    CoTaskMemFree(info.pszTitle);
    EXPECT_EQ(calls.activate, 0) << "measuring the dialog is no activation";

    EXPECT_EQ(face->Apply(), E_UNEXPECTED) << "no objects yet";
    // The site doubles as the connected object, which works because OnConnect ignores its
    // argument. References taken on the object thus land in the same counter as those on the site.
    IUnknown* object = &site;
    ASSERT_EQ(face->SetObjects(1, &object), S_OK);
    EXPECT_EQ(calls.connect, 1);
    EXPECT_EQ(face->IsPageDirty(), S_FALSE);

    HWND frame = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    const RECT area{0, 0, 240, 120};
    ASSERT_EQ(face->Activate(frame, &area, FALSE), S_OK);
    EXPECT_EQ(calls.activate, 1);
    EXPECT_EQ(face->Activate(frame, &area, FALSE), E_UNEXPECTED) << "already active";
    ASSERT_NE(page->Edit(), nullptr);

    // The edit control notifies its parent before this call returns, so the dirty state can be
    // checked at once without a message loop.
    SetWindowTextW(page->Edit(), L"12");  // EN_CHANGE
    EXPECT_EQ(face->IsPageDirty(), S_OK);
    EXPECT_TRUE(site.statusFlags & PROPPAGESTATUS_DIRTY);
    EXPECT_EQ(face->Apply(), S_OK);
    EXPECT_EQ(calls.apply, 1);
    EXPECT_EQ(face->IsPageDirty(), S_FALSE);
    EXPECT_EQ(face->Apply(), S_OK);
    EXPECT_EQ(calls.apply, 1) << "a clean page applies nothing";

    EXPECT_EQ(face->Deactivate(), S_OK);
    EXPECT_EQ(calls.deactivate, 1);
    EXPECT_EQ(face->Deactivate(), E_UNEXPECTED);
    EXPECT_EQ(face->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(calls.disconnect, 1);
    // Both the objects and the site have to be given up before the count is compared, as both
    // share the one counter.
    EXPECT_EQ(face->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(site.refs, 1u) << "the page gave its site back";

    face->Release();
    EXPECT_EQ(vandrel::dshow::CUnknown::ObjectCount(), 0);
    DestroyWindow(frame);
    CoUninitialize();
}

}  // namespace
