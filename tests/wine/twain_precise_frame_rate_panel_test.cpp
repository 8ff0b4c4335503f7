// The frame-rate panel of a simulated camera with a bandwidth and a precise
// frame rate (Model23), through the data source's own dialog: the limits
// and the rate come from the camera again after every bandwidth change and
// on the codes that may move them; the stepped-speed panel stays untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"
#include "tests/wine/twain_panel_reading.h"
#include "vandrelcam.h"

namespace {

using namespace vandrel::testing;

constexpr int kCodeCameraOpened = 5, kCodeReread = 7;
constexpr int kPrecise = 1545, kSpeed = 126, kMisc = 1090;
constexpr int kBandwidth = 1445, kFrameRate = 1444;

int32_t Option(vandrel::ICam& camera, uint32_t id) {
    int32_t value = -1;
    EXPECT_EQ(camera.get_Option(id, &value), S_OK) << id;
    return value;
}

std::wstring Tenths(int32_t tenths) {
    wchar_t text[32];
    swprintf(text, 32, L"%.1f", tenths / 10.0);
    return text;
}

// The panel shows the camera's bandwidth, limits and rate.
void ExpectShowsCamera(HWND panel, vandrel::ICam& camera) {
    const int32_t bandwidth = Option(camera, VANDRELCAM_OPTION_BANDWIDTH);
    const int32_t lowest = Option(camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN);
    const int32_t highest = Option(camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX);
    const int32_t rate = Option(camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE);
    EXPECT_EQ(ControlText(panel, 1453), std::to_wstring(bandwidth));
    EXPECT_EQ(SliderPosition(panel, kBandwidth), bandwidth);
    EXPECT_EQ(SliderMin(panel, kFrameRate), lowest);
    EXPECT_EQ(SliderMax(panel, kFrameRate), highest);
    EXPECT_EQ(SliderPosition(panel, kFrameRate), rate);
    EXPECT_EQ(ControlText(panel, 1182), L"[" + Tenths(lowest) + L", " + Tenths(highest) + L"]");
    EXPECT_EQ(ControlText(panel, 1454), Tenths(rate));
}

TEST(PreciseFrameRatePanel, FollowsTheCameraThroughBandwidthAndRateChanges) {
    TwainPanelHarness harness(L"Model23:pattern");
    ASSERT_TRUE(harness.Start()) << harness.failure();
    vandrel::ICam* camera = harness.Camera();
    ASSERT_NE(camera, nullptr);
    const HWND panel = harness.Panel(kPrecise);
    ASSERT_NE(panel, nullptr);
    harness.Notify(kPrecise, kCodeCameraOpened);
    EXPECT_EQ(SliderMin(panel, kBandwidth), 1);
    EXPECT_EQ(SliderMax(panel, kBandwidth), 100);
    EXPECT_EQ(ControlText(panel, 1145), L"100%");
    ExpectShowsCamera(panel, *camera);

    // A lower bandwidth: sent, and the limits and rate read again.
    harness.Slide(kPrecise, kBandwidth, 40);
    EXPECT_EQ(Option(*camera, VANDRELCAM_OPTION_BANDWIDTH), 40);
    ExpectShowsCamera(panel, *camera);

    // A rate inside the limits is sent and shown with one decimal.
    const int32_t lowest = Option(*camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN);
    const int32_t highest = Option(*camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX);
    const int32_t wanted = (lowest + highest) / 2;
    harness.Slide(kPrecise, kFrameRate, wanted);
    EXPECT_EQ(Option(*camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE), wanted);
    EXPECT_EQ(ControlText(panel, 1454), Tenths(wanted));

    // Changed elsewhere: the format (16), bin/skip (17) and low-noise (20)
    // codes read everything again, as code 7 does.
    for (int code : {16, 17, 20, kCodeReread}) {
        camera->put_Option(VANDRELCAM_OPTION_BANDWIDTH, code == kCodeReread ? 100 : 60 + code);
        harness.Notify(kPrecise, code);
        ExpectShowsCamera(panel, *camera);
    }

    // A camera with a precise frame rate leaves the stepped slider alone.
    const HWND speed = harness.Panel(kSpeed);
    ASSERT_NE(speed, nullptr);
    SendDlgItemMessageW(speed, 1445, TBM_SETRANGEMAX, TRUE, 42);
    SendDlgItemMessageW(speed, 1445, TBM_SETPOS, TRUE, 7);
    harness.Notify(kSpeed, kCodeCameraOpened);
    EXPECT_EQ(SliderMax(speed, 1445), 42);
    EXPECT_EQ(SliderPosition(speed, 1445), 7);

    // The model's fixed global shutter names the one shutter entry.
    const HWND misc = harness.Panel(kMisc);
    ASSERT_NE(misc, nullptr);
    harness.Notify(kMisc, kCodeCameraOpened);
    ASSERT_EQ(EntryCount(misc, 1024), 1);
    EXPECT_EQ(EntryText(misc, 1024, 0), L"Global Shutter");

    const ExpandedPanels shown(harness, {kPrecise, kMisc});
    harness.Screenshot("twain_precise_panel.bmp");
}

}  // namespace
