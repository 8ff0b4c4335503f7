// The camera device's windows under Wine, in the data source's own main
// dialog (resource 134) without a camera: the panel host built over its
// placeholder with every panel, the first-use panel set, the layout of host
// and preview and its following of the dialog's size, the preview's
// background, and the expanded states stored when the dialog goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "tests/wine/window_screenshot.h"
#include "twain/device/camera_device.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"
#include "twain/win32/device/win32_camera_device.h"
#include "twain/win32/device/win32_device_host.h"
#include "win/win32/win32_services.h"

namespace {

using namespace vandrel::twain;

const wchar_t* const kSettingsKey = L"Software\\Vandrel\\twain";

// Refuses whatever it is asked to open, so the device has to build its dialog and panels with no
// camera behind them.
class NoCameras final : public CameraOpener {
  public:
    std::unique_ptr<DeviceCamera> Open(const vandrel::win::WideString&) override { return nullptr; }
};

// A camera that opens and streams nothing: enough for the panels.
class QuietCamera final : public DeviceCamera {
  public:
    // Raises the flag on creation and lowers it on destruction. The device owns the camera, so
    // this is how a test sees from outside whether it is still alive. The flag must outlive the
    // camera.
    explicit QuietCamera(bool& open) : open_(open) { open_ = true; }
    ~QuietCamera() override { open_ = false; }
    // The comma expression fills the out parameter and then returns true; several methods below
    // use the same form.
    bool OpenStatus(int32_t* status) override { return *status = 0, true; }
    uint64_t ModelFlags() override { return 0; }
    bool ModelLimit() override { return true; }
    bool HasOption(uint32_t) override { return false; }
    std::vector<int32_t> DevicePixelFormats() override { return {}; }
    bool SetOption(uint32_t, int32_t) override { return true; }
    bool Start(void*) override { return true; }
    void Stop() override {}
    // Two entries, which is the count the test waits for in the live resolution list.
    std::vector<std::pair<uint32_t, uint32_t>> PreviewResolutions() override {
        return {{640, 480}, {320, 240}};
    }
    std::vector<std::pair<uint32_t, uint32_t>> StillResolutions() override { return {}; }
    bool PreviewIndex(uint32_t* index) override { return *index = 0, true; }
    bool SetPreviewIndex(uint32_t) override { return true; }
    // The base of the zoom arithmetic in the tests: 640 x 480 is 320 x 240 at 50 % and 2560 x 1920
    // at 400 %.
    bool PreviewSize(uint32_t* w, uint32_t* h) override { return *w = 640, *h = 480, true; }
    uint32_t StillResolutionCount() override { return 0; }
    bool StillIndex(uint32_t* index) override { return *index = 0, true; }
    void SetStillIndex(uint32_t) override {}
    bool StillSize(uint32_t*, uint32_t*) override { return false; }
    bool Snap(uint32_t) override { return false; }
    bool AutoExposure() override { return true; }
    bool HorizontalFlip() override { return false; }
    bool VerticalFlip() override { return false; }
    // Just the exposure rectangle is supported; for another kind the caller gets false and its
    // rectangle is left untouched.
    bool GetRect(CameraRectKind kind, CameraRect* rect) override {
        if (kind != CameraRectKind::kExposure) return false;
        *rect = exposureRect;
        return true;
    }
    void PutRect(CameraRectKind kind, const CameraRect& rect) override {
        if (kind == CameraRectKind::kExposure) exposureRect = rect;
    }
    // Static, so that the test can read what the device sent without reaching the camera object
    // the device owns. It also survives closing and reopening the camera.
    static inline CameraRect exposureRect{100, 100, 200, 200};
    void TakeVideoBuffer(vandrel::BufferRecord* r) override { *r = {}; }
    void ReturnVideoBuffer(vandrel::BufferRecord* r) override { *r = {}; }
    void TakeStillBuffer(vandrel::BufferRecord* r) override { *r = {}; }
    void FreeStillBuffer(vandrel::BufferRecord* r) override { *r = {}; }

  private:
    bool& open_;
};

// The test's hand on the plugs: `plugged` is what the next enumeration reports, `texts` records
// the open requests in order, and `open` tells whether a camera made here is alive.
class ScriptedCameras final : public CameraOpener {
  public:
    std::unique_ptr<DeviceCamera> Open(const vandrel::win::WideString& text) override {
        texts.push_back(std::wstring(text.begin(), text.end()));
        // The camera keeps a reference to this object's flag, so this object must outlive the
        // cameras it makes.
        return std::make_unique<QuietCamera>(open);
    }
    CameraList Connected() const {
        CameraList list;
        for (const auto& [name, id] : plugged) {
            OrvixcamDeviceV2& record = list.records[list.count++];
            wcsncpy(record.displayname, name.c_str(), VANDRELCAM_NAME_LEN - 1);
            wcsncpy(record.id, id.c_str(), VANDRELCAM_NAME_LEN - 1);
        }
        return list;
    }
    std::vector<std::pair<std::wstring, std::wstring>> plugged;
    std::vector<std::wstring> texts;
    bool open = false;
};

// Runs the thread's messages until `done` holds (false after ten seconds).
template <class Condition>
bool PumpUntil(Condition done) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until a message arrives, for at most 10 ms, so that the loop neither spins nor
        // misses a condition that becomes true without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The dialog's procedure: every message to the device, as the source routes them.
CDevice* g_device = nullptr;
// Set by a test that wants to see what the dialog is told; null switches the recording off.
std::vector<UINT>* g_dialogMessages = nullptr;
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Records before the device is consulted, so a message counts even if the device handles it.
    // The lower bound drops ordinary window messages and keeps the program's own.
    if (g_dialogMessages && message >= WM_APP) g_dialogMessages->push_back(message);
    // Without a device the dialog falls back to default handling. TearDown relies on this when it
    // clears the pointer.
    if (!g_device) return FALSE;
    return g_device->OnDialogMessage(
        {reinterpret_cast<WindowHandle>(window), message, wParam, lParam});
}

// Handles what is already queued and returns without waiting. For something that happens after a
// delay, PumpUntil is the one to use.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The window's rectangle in the client coordinates of `parent`. MapWindowPoints takes the RECT as
// two points, its top-left and bottom-right corners.
RECT RectIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Keeps a missing value apart from a stored 0, which the check of the stored panel states needs.
std::optional<DWORD> StoredFlag(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

class DeviceWindows : public ::testing::Test {
  protected:
    // With the settings gone, each test meets the device as on its first use; a panel state stored
    // by an earlier run would change which panels show and which are expanded.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }
    void TearDown() override {
        // Cleared before the fixture's members are destroyed, so a late message finds no device
        // instead of a dead one.
        g_device = nullptr;
        g_dialogMessages = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    }
    HWND MakeDialog(CameraOpener& cameras, std::function<CameraList()> enumerate = nullptr) {
        // The host comes first because the device is built with a reference to it; Attach then
        // gives the host its way back to the device.
        host = std::make_unique<Win32DeviceHost>(vandrel::win::Win32Registry(),
                                                 DisplayMetrics{640, 480, 96});
        device = std::make_unique<CDevice>(
            DeviceServices{cameras, vandrel::win::Win32Registry(), nullptr, enumerate}, *host);
        host->Attach(*device);
        // Must be set before the dialog is created: CreateDialogParamW sends WM_INITDIALOG before
        // it returns, and on that message the device builds its panels.
        g_device = device.get();
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(134), nullptr,
                                         &DialogProc, 0);
        EXPECT_TRUE(dialog);
        return dialog;
    }

    // Members are destroyed in reverse order, so the device goes before the host and the opener it
    // refers to.
    NoCameras opener;
    std::unique_ptr<Win32DeviceHost> host;
    std::unique_ptr<CDevice> device;
};

TEST_F(DeviceWindows, DialogGetsItsPanelsAndLayout) {
    const HWND dialog = MakeDialog(opener);
    ASSERT_TRUE(dialog);
    CTskctrl& panels = host->PanelHost();
    ASSERT_TRUE(panels.m_hWnd);
    wchar_t className[64] = {};
    GetClassNameW(panels.m_hWnd, className, 64);
    EXPECT_STREQ(className, L"{00D1BF07-58B0-4742-B040-084A543A6A9F}");
    EXPECT_EQ(GetParent(panels.m_hWnd), dialog);
    ASSERT_EQ(panels.Entries().size(), kPanelCount);
    EXPECT_TRUE(panels.Entries()[0].expanded);

    // First use: the default set of the last camera.
    for (const PanelEntry& entry : panels.Entries()) {
        // These five panels stay hidden on first use; the others must show.
        const bool hidden = entry.key == kKeyExposureGh || entry.key == kKeyPrecise ||
                            entry.key == kKeyCgHdr || entry.key == kKeyCg || entry.key == kKeyWbRgb;
        EXPECT_EQ(entry.visible, !hidden);
    }

    // Host at the template's margin, a panel and a scroll bar wide, the
    // preview beside it at the template's gap and the display's size.
    const RECT placeholder = RectIn(GetDlgItem(dialog, 1096), dialog);
    const RECT hostRect = RectIn(panels.m_hWnd, dialog);
    const RECT preview = RectIn(host->Preview(), dialog);
    EXPECT_EQ(hostRect.left, placeholder.left);
    EXPECT_EQ(hostRect.top, placeholder.top);
    EXPECT_EQ(preview.top, hostRect.top);
    EXPECT_GT(preview.left, hostRect.right);
    ShowWindow(dialog, SW_SHOW);
    Pump();

    // A wider dialog widens the preview only.
    RECT before{};
    GetWindowRect(dialog, &before);
    const int previewWidth = preview.right - preview.left;
    // The new size is the old window size plus 60 in width. The frame does not change, so the
    // client area grows by the same 60, and the preview alone must take them up.
    SetWindowPos(dialog, nullptr, 0, 0, before.right - before.left + 60, before.bottom - before.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT wider = RectIn(host->Preview(), dialog);
    EXPECT_EQ(wider.right - wider.left, previewWidth + 60);
    const RECT hostAfter = RectIn(panels.m_hWnd, dialog);
    EXPECT_EQ(hostAfter.right - hostAfter.left, hostRect.right - hostRect.left)
        << "the host keeps its width";

    // Taken just when the variable names a file. The forced repaint, the pause and the second
    // round of messages give the child windows time to draw.
    if (const char* path = std::getenv("VANDREL_TWAIN_SCREENSHOT")) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        Sleep(200);
        Pump();
        vandrel::testing::SaveScreenshot(dialog, path);
    }

    // A header toggled now is stored when the dialog goes.
    const int header = panels.Metrics().headerHeight;
    // The panels are stacked, so the second header begins below the first header and its open
    // body; half a header more hits its middle. With a header of 20 and a body of 100 that is 20 +
    // 100 + 10 = 130.
    const int exposureHeader = header + panels.Entries()[0].height + header / 2;
    SendMessageW(panels.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, exposureHeader));
    Pump();
    // The states are written while the window is destroyed, so the device must still be attached
    // at this point.
    DestroyWindow(dialog);
    Pump();
    // The first panel is expanded too, yet no flag is stored for it, so the count below is 1 and
    // not 2.
    EXPECT_EQ(StoredFlag(L"IDD_CAMERASHOW"), std::nullopt);
    int stored = 0;
    for (const PanelDescription& d : kPanelCatalogue) {
        std::wstring name = reinterpret_cast<const wchar_t*>(d.key);
        // A panel's flag is named by its key followed by "SHOW". A missing flag counts as 0, so
        // the sum is the number of panels stored as expanded.
        stored += StoredFlag((name + L"SHOW").c_str()).value_or(0) == 1;
    }
    EXPECT_EQ(stored, 1) << "the one panel expanded";
}

TEST_F(DeviceWindows, CameraPanelOpensTheFirstCameraAndFollowsReplugging) {
    ScriptedCameras cameras;
    cameras.plugged = {{L"Sim Cam A", L"tp-1"}, {L"Sim Cam B", L"tp-2"}};
    std::vector<UINT> dialogMessages;
    g_dialogMessages = &dialogMessages;
    // The enumerator reads `plugged` anew at each call, so changing that list is all it takes to
    // plug or unplug a camera later in the test.
    const HWND dialog = MakeDialog(cameras, [&] { return cameras.Connected(); });
    ASSERT_TRUE(dialog);
    const HWND panel = reinterpret_cast<HWND>(host->PanelHost().Entries()[0].panel->Window());
    const HWND cameraList = GetDlgItem(panel, 1144), live = GetDlgItem(panel, 1143);
    EXPECT_TRUE(cameras.texts.empty()) << "nothing opens before the first enumeration";

    // About 20 ms after the dialog: the list is read and the first camera opens.
    ASSERT_TRUE(PumpUntil([&] { return !cameras.texts.empty(); }));
    // The text handed to the opener is the camera's identifier followed by ";registry=", and
    // exactly one camera has been asked for.
    EXPECT_EQ(cameras.texts, std::vector<std::wstring>{L"tp-1;registry="});
    EXPECT_EQ(SendMessageW(cameraList, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(cameraList, CB_GETCURSEL, 0, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(live, CB_GETCOUNT, 0, 0) == 2; }))
        << "code 5 fills the resolution lists";
    EXPECT_TRUE(IsWindowEnabled(live));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1147))) << "no stills: Snap follows Live";

    // Snap tells the main dialog a transfer is ready.
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(1092, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, 1092)));
    ASSERT_TRUE(PumpUntil([&] {
        return std::count(dialogMessages.begin(), dialogMessages.end(), kMsgTransferReady) == 1;
    }));

    // The zoom list, the typed zoom, and a zoom no entry shows.
    const HWND zoomBox = GetDlgItem(panel, 1152);
    // Selecting an entry from code raises no notification, so the test sends the CBN_SELCHANGE a
    // user's choice would cause. Entry 3 stands for 50 %.
    SendMessageW(zoomBox, CB_SETCURSEL, 3, 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(1152, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(zoomBox));
    EXPECT_EQ(device->CurrentZoom(), (Zoom{50, 100}));
    HWND zoomEdit = GetDlgItem(zoomBox, 1001);
    // If the number does not find the combo box's edit field, it is looked up by its window class.
    if (!zoomEdit) zoomEdit = FindWindowExW(zoomBox, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(zoomEdit);
    const auto type = [&](const wchar_t* text) {
        SetWindowTextW(zoomEdit, text);
        return SendMessageW(zoomEdit, WM_KEYDOWN, VK_RETURN, 0);
    };
    EXPECT_EQ(type(L" 80 % "), 0) << "consumed";
    // 80 becomes 800 over 1000; the blanks and the percent sign are skipped.
    EXPECT_EQ(device->CurrentZoom(), (Zoom{800, 1000}));
    // No number, zero and a negative number: none of them is a usable scale.
    type(L"abc");
    type(L"0");
    type(L"-5%");
    EXPECT_EQ(device->CurrentZoom(), (Zoom{800, 1000})) << "refused: the zoom stays";
    // A third is 33.33 %, shown with one decimal. No entry of the list matches it, so the
    // selection must be empty while the text shows the value.
    device->SetZoom(1, 3);
    wchar_t shown[32] = {};
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowTextW(zoomBox, shown, 32);
        return std::wstring(shown) == L"33.3%";
    })) << "shown: "
        << std::wstring(shown).size();
    EXPECT_EQ(SendMessageW(zoomBox, CB_GETCURSEL, 0, 0), -1);
    device->SetZoom(150, 100);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(zoomBox, CB_GETCURSEL, 0, 0) == 7; }));
    // This flag makes the dialog's keyboard handling give Enter to the edit field; otherwise the
    // key would go to the default button.
    EXPECT_NE(SendMessageW(zoomEdit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);

    // The preview: bars while the zoomed image overflows, keys that scroll,
    // the horizontal wheel's zoom steps.
    const HWND preview = host->Preview();
    device->SetZoom(400, 100);
    EXPECT_TRUE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_HSCROLL);
    SendMessageW(preview, WM_KEYDOWN, VK_END, 0);
    SCROLLINFO bar{sizeof bar, SIF_ALL};
    GetScrollInfo(preview, SB_VERT, &bar);
    // The last position that still fills the page. With nMax at 1919 and a page of 400 it is 1520,
    // showing rows 1520 to 1919.
    EXPECT_EQ(bar.nPos, bar.nMax - static_cast<int>(bar.nPage) + 1);
    EXPECT_EQ(bar.nMax, 4 * 480 - 1);
    SendMessageW(preview, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(GetScrollPos(preview, SB_HORZ), 10);
    // The wheel's movement sits in the high word; one notch backwards goes from 400 % to 200 %.
    SendMessageW(preview, 0x020E, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(device->CurrentZoom(), (Zoom{200, 100})) << "the next step down";
    device->SetZoom(50, 100);
    EXPECT_FALSE(GetWindowLongPtrW(preview, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));

    // The exposure rectangle, shown with its panel expanded, dragged by the
    // mouse at 50 %: moved, then its top-left handle past the bottom-right.
    for (PanelEntry& entry : host->PanelHost().Entries())
        if (entry.key == kKeyExposure) entry.expanded = true;
    // The expanded mark above was set directly, without a click on the header, so the device has
    // to be told to look at it again.
    device->UpdateExposureRect();
    ASSERT_TRUE(device->exposureRectShown());
    device->SetZoom(50, 100);
    RECT client{};
    GetClientRect(preview, &client);
    // At 50 % the image is 320 x 240 and centred in the preview. These offsets let the mouse
    // positions below count from the image's corner: a client width of 500 gives (500 - 320) / 2 =
    // 90.
    const int ox = (client.right - 320) / 2, oy = (client.bottom - 240) / 2;
    const auto mouse = [&](UINT message, int x, int y) {
        SendMessageW(preview, message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                     MAKELPARAM(ox + x, oy + y));
    };
    // The rectangle from 100 to 200 appears from 50 to 100, so 75, 75 is inside it and moves it
    // whole. A drag of 20 and 10 on screen is 40 and 20 in the image, which gives 140, 120, 240,
    // 220.
    mouse(WM_LBUTTONDOWN, 75, 75);
    mouse(WM_MOUSEMOVE, 95, 85);
    mouse(WM_LBUTTONUP, 95, 85);
    EXPECT_EQ(device->Rect(CameraRectKind::kExposure), (ImageRect{140, 120, 240, 220}));
    EXPECT_EQ(QuietCamera::exposureRect.left, 140) << "sent to the camera";
    mouse(WM_LBUTTONDOWN, 70, 60);  // the top-left handle
    // The corner lands on 130, 120, which is 260, 240 in the image, beyond the fixed corner at
    // 240, 220. The two corners are then sorted, so left stays below right and top below bottom.
    mouse(WM_MOUSEMOVE, 130, 120);
    mouse(WM_LBUTTONUP, 130, 120);
    EXPECT_EQ(device->Rect(CameraRectKind::kExposure), (ImageRect{240, 220, 260, 240}))
        << "ordered again, held by the bottom-right handle";
    // A capture kept after the button is released would go on sending the mouse to the preview.
    EXPECT_EQ(GetCapture(), nullptr);

    // Panning at 400 % outside the rectangle scrolls both bars.
    device->SetZoom(400, 100);
    // From zero the expected positions equal the drag distances. At 400 % the rectangle starts at
    // 960, 880, so the press at 200, 200 falls outside it and pans.
    SetScrollPos(preview, SB_HORZ, 0, FALSE);
    SetScrollPos(preview, SB_VERT, 0, FALSE);
    SendMessageW(preview, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 200));
    SendMessageW(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(170, 180));
    SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(170, 180));
    // Dragging 30 to the left and 20 up moves the bars forward by the same amounts, so the image
    // follows the mouse.
    EXPECT_EQ(GetScrollPos(preview, SB_HORZ), 30);
    EXPECT_EQ(GetScrollPos(preview, SB_VERT), 20);
    device->SetZoom(50, 100);

    // "Full Screen": the preview fills the monitor with its own zoom; Esc's
    // route (ExitFullScreen) puts it back where it was.
    const RECT inDialog = RectIn(preview, dialog);
    SendMessageW(zoomBox, CB_SETCURSEL, 11, 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(1152, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(zoomBox));
    EXPECT_EQ(GetParent(preview), GetDesktopWindow());
    EXPECT_FALSE(device->CurrentZoom() == (Zoom{50, 100})) << "its own zoom";
    // True says that there was a full screen to leave; the second call below finds none and
    // returns false.
    EXPECT_TRUE(device->ExitFullScreen());
    EXPECT_EQ(GetParent(preview), dialog);
    const RECT back = RectIn(preview, dialog);
    EXPECT_EQ(back.left, inDialog.left);
    EXPECT_EQ(back.right, inDialog.right);
    EXPECT_EQ(device->CurrentZoom(), (Zoom{50, 100}));
    EXPECT_FALSE(device->ExitFullScreen());

    // A still capture disables Snap, zoom and Live; its end enables them.
    PostMessageW(panel, kMsgPanelNotify, kCodeStillStarts, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowEnabled(live); }));
    PostMessageW(panel, kMsgPanelNotify, kCodeStillEnded, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(live); }));

    // The open camera is pulled out: no selection once the list is re-read.
    cameras.plugged = {{L"Sim Cam B", L"tp-2"}};
    // The script cannot break a running camera, so closing it stands for the loss; the message
    // then makes the panel read the list again.
    device->CloseCamera();
    SendMessageW(panel, WM_DEVICECHANGE, 0x8004, 0);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(cameraList, CB_GETCOUNT, 0, 0) == 1; }));
    EXPECT_EQ(SendMessageW(cameraList, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(cameras.texts.size(), 1u) << "another camera opens only when chosen";
    // Plugged back under its identifier: chosen and opened again.
    cameras.plugged = {{L"Sim Cam B", L"tp-2"}, {L"Sim Cam A", L"tp-1"}};
    // The camera returns in second place, so finding it at index 1 shows that it is recognised by
    // its identifier and not by its position.
    SendMessageW(panel, WM_DEVICECHANGE, 0x8000, 0);
    ASSERT_TRUE(PumpUntil([&] { return cameras.texts.size() == 2; }));
    EXPECT_EQ(cameras.texts.back(), L"tp-1;registry=");
    EXPECT_EQ(SendMessageW(cameraList, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(cameras.open);

    // The dialog goes first, because its procedure still passes messages to the device. The device
    // must go before the test ends: it uses `cameras`, a local that is destroyed before the
    // fixture's own members.
    DestroyWindow(dialog);
    Pump();
    device.reset();
    EXPECT_FALSE(cameras.open) << "the device closes its camera";
}

// The device the data source makes on Win32: the library's (empty) camera
// list, no camera, no image; camera events reach the dialog as 0x8064.
TEST_F(DeviceWindows, LibraryDeviceStartsWithoutACamera) {
    // This object brings its own host, so the fixture's host, device and global procedure are not
    // used here.
    Win32CameraDevice camera(vandrel::win::Win32Registry(), DisplayMetrics{640, 480, 96},
                             [] { return CopyTouches{}; });
    EXPECT_EQ(EnumerateLibraryCameras().count, 0u) << "no camera under Wine";
    EXPECT_EQ(camera.GetImageSize().width, 0u);
    std::vector<uint8_t> out(64);
    ImageRequest request;
    request.destination = out.data();
    request.capacity = 64;
    // With no image there is nothing to copy, even though the request names a real buffer of 64
    // bytes.
    EXPECT_FALSE(camera.CopyImage(request));

    // A lambda used as a dialog procedure cannot capture, so it reaches the device through a
    // static pointer, which has to be set before the dialog is created.
    static Win32CameraDevice* s_target;
    s_target = &camera;
    const HWND dialog = CreateDialogParamW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(134), nullptr,
        [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
            return s_target->OnDialogMessage({reinterpret_cast<WindowHandle>(w), m, wp, lp});
        },
        0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(camera.host().PanelHost().Entries().size(), kPanelCount);
    PostCameraEvent(4, dialog);
    MSG msg;
    // The event is posted to the dialog's queue, and the filter takes out just that message. It is
    // examined here instead of being dispatched to the device.
    ASSERT_TRUE(PeekMessageW(&msg, dialog, kMsgCameraEvent, kMsgCameraEvent, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    // Destroyed while `camera` still exists, since the procedure goes on using it until the window
    // is gone.
    DestroyWindow(dialog);
    Pump();
}

}  // namespace
