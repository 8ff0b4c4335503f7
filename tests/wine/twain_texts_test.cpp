// The data source's texts in the user's language: the panels' titles and
// their dialogs' captions come from the module's own German texts once the
// table is built for German. The table is built once per process, so this
// program is German throughout and the other data-source tests stay English.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dshow/mui/win32/mui.h"
#include "tests/wine/window_screenshot.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"
#include "twain/win32/panels/tskctrl.h"
#include "win/win32/win32_services.h"

namespace {

using namespace vandrel::twain;

constexpr LANGID kGerman = 0x0407;

class FakeDevice final : public PanelDevice {
  public:
    bool HasCamera() const override { return false; }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM context) -> BOOL {
            wchar_t text[256] = {};
            GetWindowTextW(child, text, 256);
            reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool Has(const std::vector<std::wstring>& texts, const wchar_t* text) {
    for (const std::wstring& t : texts)
        if (t == text) return true;
    return false;
}

TEST(TwainTexts, PanelTitlesAndCaptionsAreTheUsersLanguage) {
    // The texts are read by the system's XML parser, on the host's COM
    // apartment.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    vandrel::mui::MuiInit(kGerman);
    ASSERT_TRUE(vandrel::mui::MuiActive()) << "the module carries the German texts";

    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 700, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    FakeDevice device;
    auto host = std::make_unique<CTskctrl>(vandrel::win::Win32Registry(), HeaderMetrics{20, 18, 2},
                                           static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                                           kMsgPanelToggled);
    ASSERT_TRUE(host->Create(parent, RECT{0, 0, 300, 650}));
    for (const PanelDescription& panel : kPanelCatalogue)
        host->AddPanel(panel, panel.title, &device);
    host->RecalcLayout();
    Pump();

    const auto& entries = host->Entries();
    ASSERT_EQ(entries.size(), kPanelCount);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(entries[0].title), L"Kamera");
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(entries[1].title), L"Belichtung");
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(entries[8].title), L"Farbe");

    // The camera panel's labels, with their colon kept; a caption without a
    // German text stays English.
    const std::vector<std::wstring> camera =
        ChildTexts(reinterpret_cast<HWND>(entries[0].panel->Window()));
    EXPECT_TRUE(Has(camera, L"Kamera:"));
    EXPECT_FALSE(Has(camera, L"Camera:"));

    if (const char* path = std::getenv("VANDREL_TWAIN_SCREENSHOT")) {
        RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        vandrel::testing::SaveScreenshot(parent, path);
    }
    host.reset();
    DestroyWindow(parent);
    CoUninitialize();
}

}  // namespace
