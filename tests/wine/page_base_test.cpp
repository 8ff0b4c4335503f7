// The pages' base under Wine, on a page of the test's own: the frame's
// language, Enter in a hooked edit reaching the page instead of the frame's
// default button, a broadcast reaching every page of the frame (the sender
// too), the dialog staying a control parent, and Apply writing nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "dshow/fakes/one_resolution_camera.h"
#include "dshow/fakes/stub_camera.h"
#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/mui_property_page.h"
#include "tests/wine/page_host.h"

namespace {

using namespace vandrel;
using namespace vandrel::pages;
using vandrel::testing::PageHost;
using vandrel::testing::ScriptedFilter;

constexpr int kFirstEdit = 1001, kSecondEdit = 1002;
const PageRow kTestRow{"CTestPropertyPage", "VandrelCamTest", 900, 115};

// Records the private messages it receives; hooks its first edit.
class RecordingPage final : public CMuiPropertyPage {
  public:
    // The hook carries the message an Enter turns into, so it is set here, before OnActivate
    // installs the hook.
    RecordingPage() : CMuiPropertyPage(kTestRow, nullptr) { firstHook_.message = PageMsgEnter1; }
    std::vector<UINT> received;
    void BroadcastRefresh() const { Broadcast(PageMsgRefresh); }
    bool IsActive() const { return Active(); }

  protected:
    HRESULT OnActivate() override {
        TranslatePage();
        HookEnterKey(firstHook_, kFirstEdit);
        MarkActive();
        return S_OK;
    }
    // TRUE marks the two recorded messages as handled, and the base class does not see them.
    // Everything else must go on to it, since it runs the rest of the dialog.
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == PageMsgEnter1 || message == PageMsgRefresh) {
            received.push_back(message);
            return TRUE;
        }
        return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    }

  private:
    EnterKeyHook firstHook_;
};

class OneCamera final : public dshow::test::OneResolutionCamera<dshow::test::StubCamera> {
  public:
    // No reference is added for the caller: the camera is a member of the fixture and outlives the
    // filters, which are locals of the test bodies.
    HRESULT QueryInterface(const Iid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Each cast picks the base subobject of the interface asked for; a plain `this` in the
        // void pointer could carry the wrong address.
        if (iid == kIidIStillImage) *out = static_cast<IStillImage*>(this);
        if (iid == kIidIInternal) *out = static_cast<IInternal*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    HRESULT get_StillResolutionNumber() override { return 0; }
    // The value travels in the HRESULT itself: 30 is not negative, so it also counts as success.
    HRESULT get_MaxFrameRate(uint32_t) override { return 30; }
    HRESULT get_MonoMode() override { return 0; }
    HRESULT get_MaxBitDepth() override { return 8; }
    HRESULT get_BitDepth(int32_t* high) override {
        *high = 0;
        return S_OK;
    }
    HRESULT put_VignetEnable(int32_t) override { return S_OK; }
};

// The recording page, as a host holds it.
RecordingPage* NewPage(PageHost& host) {
    // The query yields the reference that the host adopts and releases in its destructor. The
    // returned pointer is borrowed, valid only as long as the host keeps the page.
    auto* page = new RecordingPage;
    IPropertyPage* face = nullptr;
    page->NonDelegatingQueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&face));
    host.Adopt(face);
    return page;
}

class PageBase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    // The hosts and filters are locals of the test body, so they are gone before COM is shut down
    // here.
    void TearDown() override { CoUninitialize(); }
    OneCamera camera_;
};

TEST_F(PageBase, AFrameWithoutALocaleLeavesTheUsersLanguage) {
    ScriptedFilter filter(camera_);
    ASSERT_TRUE(filter.Open());
    PageHost host;
    RecordingPage* page = NewPage(host);
    ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
    // The site's locale is still 0, so GetLocaleID answers E_NOTIMPL and the page keeps language
    // 0.
    EXPECT_EQ(page->langId(), 0);
    host.Disconnect();
    host.Site().locale = 0x0C04;  // Chinese (Hong Kong)
    ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
    EXPECT_EQ(page->langId(), 0x0C04);
}

TEST_F(PageBase, EnterInAHookedEditGoesToThePageNotToTheFrame) {
    ScriptedFilter filter(camera_);
    PageHost host;
    RecordingPage* page = NewPage(host);
    ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
    ASSERT_EQ(host.Activate(), S_OK);
    EXPECT_TRUE(page->IsActive());

    host.Key(kFirstEdit, VK_RETURN);
    EXPECT_EQ(page->received, std::vector<UINT>{PageMsgEnter1});
    EXPECT_EQ(host.FrameOkCount(), 0);
    // The edit without the hook: Enter presses the frame's default button.
    host.Key(kSecondEdit, VK_RETURN);
    // Still one message, the one from the first edit: the second Enter went past the page.
    EXPECT_EQ(page->received.size(), 1u);
    EXPECT_EQ(host.FrameOkCount(), 1);

    ASSERT_EQ(host.Deactivate(), S_OK);
    EXPECT_FALSE(page->IsActive());
}

TEST_F(PageBase, ABroadcastReachesEveryPageOfTheFrameTheSenderToo) {
    ScriptedFilter filter(camera_);
    PageHost first, second;
    RecordingPage* sender = NewPage(first);
    RecordingPage* other = NewPage(second);
    // Both hosts put their sheets into the program's one frame, which makes the two pages
    // neighbours for the broadcast.
    for (PageHost* host : {&first, &second}) {
        ASSERT_EQ(host->Connect(filter.Filter()), S_OK);
        ASSERT_EQ(host->Activate(), S_OK);
    }
    sender->BroadcastRefresh();
    EXPECT_TRUE(sender->received.empty()) << "posted, not sent";
    // One pump is enough for both pages, as it empties the queue of the whole thread and not just
    // that of the first host.
    first.Pump();
    EXPECT_EQ(sender->received, std::vector<UINT>{PageMsgRefresh});
    EXPECT_EQ(other->received, std::vector<UINT>{PageMsgRefresh});
}

TEST_F(PageBase, TheDialogHoldsCommonControlsAndStaysAControlParent) {
    ScriptedFilter filter(camera_);
    PageHost host;
    NewPage(host);
    ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
    ASSERT_EQ(host.Activate(), S_OK);
    EXPECT_TRUE(host.Control(1004)) << "the slider's class is registered";
    // Tries to strip every extended style. Without WS_EX_CONTROLPARENT the dialog manager, started
    // at the frame, would not step into the dialog's controls.
    SetWindowLongPtrW(host.Dialog(), GWL_EXSTYLE, 0);
    EXPECT_TRUE(GetWindowLongPtrW(host.Dialog(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(PageBase, ConnectionAndApplyFollowTheCameraInterface) {
    ScriptedFilter filter(camera_);
    PageHost host;
    NewPage(host);
    // A site serves as the wrong object: it answers only IUnknown and IPropertyPageSite, so the
    // page finds no camera interface on it.
    vandrel::testing::PageSite notACamera;
    ::IUnknown* object = &notACamera;
    ASSERT_EQ(host.Page()->SetPageSite(&host.Site()), S_OK);
    EXPECT_EQ(host.Page()->SetObjects(1, &object), E_NOINTERFACE);

    object = filter.Filter();
    EXPECT_EQ(host.Page()->SetObjects(1, &object), S_OK);
    // The page is connected but was never activated, so Apply has to succeed without a dialog too.
    EXPECT_EQ(host.Apply(), S_OK) << "every value was written as its control moved";
    // Connect was not used, so the host does not know of the connection and its destructor would
    // not undo it. The test takes back the object and then the site itself.
    EXPECT_EQ(host.Page()->SetObjects(0, nullptr), S_OK);
    host.Page()->SetPageSite(nullptr);
}

}  // namespace
