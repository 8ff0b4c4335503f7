// The panel host under Wine with every settings panel of the catalogue: the
// entries and their dialogs, the panels' shared routes (all controls off until
// a camera opens), header clicks with their posts, the scroll bar and its
// notice to the parent, keys and wheel, and the expanded states stored when
// the host goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"
#include "twain/win32/panels/tskctrl.h"
#include "twain/win32/window/window_impl.h"
#include "win/win32/win32_services.h"

namespace {

using namespace vandrel::twain;

constexpr UINT kToggled = kMsgPanelToggled;
constexpr int kHeader = 20;
const wchar_t* const kSettingsKey = L"Software\\Vandrel\\twain";

class FakeDevice final : public PanelDevice {
  public:
    bool HasCamera() const override { return open; }
    bool open = false;
};

// The main dialog's stand-in: records what the host posts to its parent.
class Parent final : public ui::CWindowImpl<Parent> {
  public:
    static constexpr const wchar_t* kClassName = L"VandrelPanelHostTestParent";
    static constexpr UINT kClassStyle = 0;
    static constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    static constexpr DWORD kExStyle = 0;
    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<Parent>(kToggled, &Parent::OnPost),
            ui::OnMessage<Parent>(kMsgHostScrollBarShown, &Parent::OnPost),
        };
        return map;
    }
    LRESULT OnPost(UINT message, WPARAM wParam, LPARAM, BOOL&) {
        posts.push_back({message, wParam});
        return 0;
    }
    std::vector<std::pair<UINT, WPARAM>> posts;
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::optional<DWORD> StoredFlag(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

class PanelHost : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 500, 700}));
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

    // A host of `height` pixels with every panel of the catalogue.
    std::unique_ptr<CTskctrl> MakeHost(int height) {
        HFONT font =
            CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        auto host = std::make_unique<CTskctrl>(vandrel::win::Win32Registry(),
                                               HeaderMetrics{kHeader, 18, 2}, font, kToggled);
        EXPECT_TRUE(host->Create(parent.m_hWnd, RECT{0, 0, 300, height}));
        for (const PanelDescription& panel : kPanelCatalogue)
            host->AddPanel(panel, panel.title, &device);
        host->RecalcLayout();
        Pump();
        return host;
    }
    static HWND PanelWindow(CTskctrl& host, size_t i) {
        return reinterpret_cast<HWND>(host.Entries()[i].panel->Window());
    }
    static int PanelTop(CTskctrl& host, size_t i) {
        RECT r{};
        GetWindowRect(PanelWindow(host, i), &r);
        MapWindowPoints(HWND_DESKTOP, host.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r.top;
    }
    static void Click(CTskctrl& host, int y) {
        SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
        Pump();
    }

    FakeDevice device;
    Parent parent;
};

TEST_F(PanelHost, BuildsEveryPanelWithItsDialogHiddenAndDisabled) {
    auto host = MakeHost(650);
    auto& entries = host->Entries();
    ASSERT_EQ(entries.size(), kPanelCount);
    EXPECT_GT(host->PanelWidth(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(entries[i].panel && entries[i].panel->Window()) << i;
        EXPECT_EQ(GetParent(PanelWindow(*host, i)), host->m_hWnd) << i;
        EXPECT_GT(entries[i].height, 0) << i;
        EXPECT_EQ(entries[i].expanded, i == 0) << "nothing stored: only the camera panel is open";
        EXPECT_EQ(IsWindowVisible(PanelWindow(*host, i)) != FALSE, i == 0) << i;
    }
    EXPECT_EQ(PanelTop(*host, 0), kHeader);

    // Code 18 at creation: the control list is off, the camera list is not.
    const HWND camera = PanelWindow(*host, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(camera, 1143)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(camera, 1092)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(camera, 1144)));
    // Code 5 enables while a camera is open.
    PostMessageW(camera, kMsgPanelNotify, kCodeCameraOpened, 0);
    Pump();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(camera, 1143))) << "no camera open";
    device.open = true;
    PostMessageW(camera, kMsgPanelNotify, kCodeCameraOpened, 0);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(camera, 1143)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(camera, 1092)));
    PostMessageW(camera, kMsgPanelNotify, kCodeNoCamera, 0);
    Pump();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(camera, 1152)));
}

TEST_F(PanelHost, HeaderClickTogglesPostsTheKeyAndStoresTheState) {
    auto host = MakeHost(2000);
    const int cameraHeight = host->Entries()[0].height;
    parent.posts.clear();
    Click(*host, kHeader + cameraHeight + 5);  // the exposure header
    EXPECT_TRUE(host->Entries()[1].expanded);
    EXPECT_TRUE(IsWindowVisible(PanelWindow(*host, 1)));
    EXPECT_EQ(PanelTop(*host, 1), 2 * kHeader + cameraHeight);
    ASSERT_EQ(parent.posts.size(), 1u);
    EXPECT_EQ(parent.posts[0].first, kToggled);
    EXPECT_EQ(parent.posts[0].second, reinterpret_cast<WPARAM>(kKeyExposure));
    Click(*host, 5);  // the camera header
    EXPECT_FALSE(host->Entries()[0].expanded);
    EXPECT_EQ(PanelTop(*host, 1), 2 * kHeader) << "the exposure panel moved up";
    Click(*host, 1990);  // below every header
    EXPECT_EQ(parent.posts.size(), 2u);

    host->Entries()[2].visible = false;  // a hidden panel keeps what it stored
    host.reset();
    EXPECT_EQ(StoredFlag(L"IDD_CAMERASHOW"), std::nullopt) << "never stored";
    EXPECT_EQ(StoredFlag(L"IDD_EXPOSURESHOW"), 1u);
    EXPECT_EQ(StoredFlag(L"IDD_COLORSHOW"), 0u);
    EXPECT_EQ(StoredFlag(L"IDD_EXPOSUREGHSHOW"), std::nullopt);

    auto again = MakeHost(2000);
    EXPECT_TRUE(again->Entries()[0].expanded) << "the camera panel always starts open";
    EXPECT_TRUE(again->Entries()[1].expanded) << "restored";
    EXPECT_FALSE(again->Entries()[3].expanded);
}

TEST_F(PanelHost, ScrollBarComesAndGoesWithOneNoticeEach) {
    auto host = MakeHost(300);  // 32 headers alone are 640 pixels
    EXPECT_TRUE(host->Style() & WS_VSCROLL);
    const auto notices = [&] {
        int n = 0;
        for (const auto& post : parent.posts) n += post.first == kMsgHostScrollBarShown;
        return n;
    };
    EXPECT_EQ(notices(), 1);
    host->RecalcLayout();
    Pump();
    EXPECT_EQ(notices(), 1) << "no change, no notice";

    // Keys: Page Down and End scroll, Left and Right do not.
    SendMessageW(host->m_hWnd, WM_KEYDOWN, VK_NEXT, 0);
    const int afterPage = GetScrollPos(host->m_hWnd, SB_VERT);
    EXPECT_GT(afterPage, 0);
    SendMessageW(host->m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(host->m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(GetScrollPos(host->m_hWnd, SB_VERT), afterPage);
    SendMessageW(host->m_hWnd, WM_KEYDOWN, VK_END, 0);
    SCROLLINFO info{sizeof info, SIF_ALL};
    GetScrollInfo(host->m_hWnd, SB_VERT, &info);
    EXPECT_EQ(info.nPos, info.nMax - static_cast<int>(info.nPage) + 1);
    EXPECT_EQ(SendMessageW(host->m_hWnd, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTALLKEYS);

    // A wheel notch forward moves toward the top.
    SendMessageW(host->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_LT(GetScrollPos(host->m_hWnd, SB_VERT), info.nPos);

    // A taller host needs no bar: gone, with one more notice, back at the top.
    SetWindowPos(host->m_hWnd, nullptr, 0, 0, 300, 2000, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    EXPECT_FALSE(host->Style() & WS_VSCROLL);
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(PanelTop(*host, 0), kHeader);
}

}  // namespace
