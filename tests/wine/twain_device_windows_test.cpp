// The camera device's windows under Wine, in the data source's own main
// dialog (resource 134) without a camera: the panel host built over its
// placeholder with every panel, the first-use panel set, the layout of host
// and preview and its following of the dialog's size, the preview's
// background, and the expanded states stored when the dialog goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "twain/device/camera_device.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/win32/device/win32_device_host.h"
#include "win/win32/win32_services.h"

namespace {

using namespace vandrel::twain;

const wchar_t* const kSettingsKey = L"Software\\Vandrel\\twain";

class NoCameras final : public CameraOpener {
  public:
    std::unique_ptr<DeviceCamera> Open(const vandrel::win::WideString&) override { return nullptr; }
};

// The dialog's procedure: every message to the device, as the source routes them.
CDevice* g_device = nullptr;
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_device) return FALSE;
    return g_device->OnDialogMessage(
        {reinterpret_cast<WindowHandle>(window), message, wParam, lParam});
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

RECT RectIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::optional<DWORD> StoredFlag(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A picture of the window as the screen shows it, as a BMP file.
void SaveScreenshot(HWND window, const char* path) {
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((w * 24 + 31) / 32) * 4, bytes = stride * h;
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + 40 + bytes), 0, 0,
                          sizeof(BITMAPFILEHEADER) + 40};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), 40);
    out.write(static_cast<const char*>(bits), bytes);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

class DeviceWindows : public ::testing::Test {
  protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }
    void TearDown() override {
        g_device = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    }
    HWND MakeDialog() {
        host = std::make_unique<Win32DeviceHost>(vandrel::win::Win32Registry(),
                                                 DisplayMetrics{640, 480, 96});
        device = std::make_unique<CDevice>(
            DeviceServices{opener, vandrel::win::Win32Registry(), nullptr, nullptr}, *host);
        host->Attach(*device);
        g_device = device.get();
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(134), nullptr,
                                         &DialogProc, 0);
        EXPECT_TRUE(dialog);
        return dialog;
    }

    NoCameras opener;
    std::unique_ptr<Win32DeviceHost> host;
    std::unique_ptr<CDevice> device;
};

TEST_F(DeviceWindows, DialogGetsItsPanelsAndLayout) {
    const HWND dialog = MakeDialog();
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
    SetWindowPos(dialog, nullptr, 0, 0, before.right - before.left + 60, before.bottom - before.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT wider = RectIn(host->Preview(), dialog);
    EXPECT_EQ(wider.right - wider.left, previewWidth + 60);
    const RECT hostAfter = RectIn(panels.m_hWnd, dialog);
    EXPECT_EQ(hostAfter.right - hostAfter.left, hostRect.right - hostRect.left)
        << "the host keeps its width";

    if (const char* path = std::getenv("VANDREL_TWAIN_SCREENSHOT")) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        Sleep(200);
        Pump();
        SaveScreenshot(dialog, path);
    }

    // A header toggled now is stored when the dialog goes.
    const int header = panels.Metrics().headerHeight;
    const int exposureHeader = header + panels.Entries()[0].height + header / 2;
    SendMessageW(panels.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, exposureHeader));
    Pump();
    DestroyWindow(dialog);
    Pump();
    EXPECT_EQ(StoredFlag(L"IDD_CAMERASHOW"), std::nullopt);
    int stored = 0;
    for (const PanelDescription& d : kPanelCatalogue) {
        std::wstring name = reinterpret_cast<const wchar_t*>(d.key);
        stored += StoredFlag((name + L"SHOW").c_str()).value_or(0) == 1;
    }
    EXPECT_EQ(stored, 1) << "the one panel expanded";
}

}  // namespace
