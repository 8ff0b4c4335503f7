// The pixel-format panel of the data source on a simulated camera deeper
// than 8 bits: a choice reaches the camera and is announced as code 16.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"
#include "twain/panels/panel_messages.h"

namespace {

using vandrel::ICam;
using vandrel::testing::MessageCounter;
using vandrel::testing::TwainPanelHarness;
using namespace std::chrono_literals;

int ExpandFirstShown(TwainPanelHarness& harness, std::initializer_list<int> dialogs) {
    for (const int dialog : dialogs)
        if (harness.Focus(dialog)) return dialog;
    return 0;
}

// A camera deeper than 8 bits, in a process of its own.
TEST(FormatPanels, ThePixelFormatPanelWritesAndAnnouncesTheChange) {
    TwainPanelHarness harness(L"Model21:pattern");
    ASSERT_TRUE(harness.Start()) << harness.failure();
    ICam& camera = *harness.Camera();
    harness.Pump(500ms);
    ASSERT_GT(camera.get_MaxBitDepth(), 8);
    const int panel = ExpandFirstShown(harness, {1107, 1549, 1551});
    ASSERT_NE(panel, 0) << "a format panel is shown";
    // Code 16 reaches every visible panel, this one included.
    MessageCounter announced(harness.Panel(panel), vandrel::twain::kMsgPanelNotify,
                             vandrel::twain::kCodeFormatChanged);
    int32_t format = -1;
    const OrvixcamModelInfo* model = camera.query_Model();
    ASSERT_NE(model, nullptr);
    std::printf("format panel %d, flags %llx\n", panel,
                static_cast<unsigned long long>(model->flag));
    if (panel == 1551) {
        const HWND list = harness.Control(1551, 1452);
        ASSERT_GT(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
        harness.Choose(1551, 1452, 1);
        ASSERT_EQ(camera.get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format), S_OK);
        EXPECT_EQ(format, static_cast<int32_t>(SendMessageW(list, CB_GETITEMDATA, 1, 0)));
    } else if (panel == 1549) {
        harness.Click(1549, 1003);
        ASSERT_EQ(camera.get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format), S_OK);
        EXPECT_EQ(format, 0);
    } else {
        harness.Click(1107, 1002);
        int32_t deep = 0;
        ASSERT_EQ(camera.get_BitDepth(&deep), S_OK);
        EXPECT_EQ(deep, 1);
    }
    EXPECT_TRUE(harness.PumpUntil([&] { return announced.count() > 0; }, 5s));
    harness.Pump(300ms);
    harness.Screenshot("twain_format_panel.bmp");
}

}  // namespace
