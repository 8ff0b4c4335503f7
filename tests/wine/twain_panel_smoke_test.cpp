// The data source's simulated-USB variant as a scanning application meets it:
// shown, its camera panel lists the simulated camera and opens it on the
// library's real camera object, whose values the test reads back.
#include <gtest/gtest.h>

#include <string>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"

namespace {

using vandrel::testing::TwainPanelHarness;

constexpr int kCameraPanel = 145;
constexpr int kCameraList = 1144;

TEST(TwainPanelHarness, TheCameraPanelOpensTheSimulatedCamera) {
    TwainPanelHarness harness(L"Model09:pattern");
    ASSERT_TRUE(harness.Start()) << harness.failure();
    ASSERT_NE(harness.Dialog(), nullptr);

    const HWND list = harness.Control(kCameraPanel, kCameraList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    wchar_t name[128] = {};
    SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name));
    EXPECT_FALSE(std::wstring(name).empty());
    EXPECT_TRUE(IsWindowEnabled(list));

    // The library's own camera object answers for the open camera.
    vandrel::ICam* camera = harness.Camera();
    ASSERT_NE(camera, nullptr);
    uint32_t width = 0, height = 0;
    ASSERT_EQ(camera->get_Size(&width, &height), S_OK);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);

    // The camera panel starts expanded; a header click collapses it and
    // another expands it again.
    EXPECT_TRUE(harness.Expanded(kCameraPanel));
    EXPECT_TRUE(harness.SetExpanded(kCameraPanel, false));
    EXPECT_TRUE(harness.SetExpanded(kCameraPanel, true));
    harness.Pump(std::chrono::milliseconds(500));
    harness.Screenshot("twain_panel_smoke.bmp");

    harness.Stop();
    EXPECT_EQ(harness.Camera(), nullptr) << "closed with the source";
}

}  // namespace
