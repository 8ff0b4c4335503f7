// The frame-rate pages: the speed levels, and the precise page's bandwidth
// and frame rate with the range the camera gives.
#include <gtest/gtest.h>

#include "dshow/pages/precise_page_rules.h"
#include "dshow/pages/speed_page_rules.h"
#include "fake_page_view.h"
#include "page_camera.h"

namespace vandrel::pages::test {
namespace {

using namespace precise_ids;
using Calls = std::vector<std::string>;

TEST(SpeedPage, RangeFromTheHighestLevelAndLowByteWrites) {
    // A highest level of 0 is an edge case: the slider range collapses to 0..0 and must still be
    // set.
    for (const HRESULT highest : {0, 3}) {
        PageCamera camera;
        FakePageView view;
        camera.maxSpeed = highest;
        camera.values["speed"] = highest;
        SpeedPageRules rules(camera, view);
        rules.SetUp();
        EXPECT_EQ(view.ranges[kSpeedSlider], std::make_pair(0, static_cast<int>(highest)));
        EXPECT_EQ(view.positions[kSpeedSlider], highest);
    }
    PageCamera camera;
    FakePageView view;
    SpeedPageRules rules(camera, view);
    view.SetPosition(kSpeedSlider, 2);
    // When the speed cannot be read, Refresh must leave the slider at 2 instead of moving it to
    // some default.
    camera.failing = {"get_Speed"};
    rules.Refresh();
    EXPECT_EQ(view.positions[kSpeedSlider], 2);
    // Only the low byte counts: 0x102 is 258, and its low byte 2 is what gets written. The next
    // call uses an id that is not the speed slider's and must add no write.
    rules.OnSlider(kSpeedSlider, 0x102);
    rules.OnSlider(1444, 1);
    EXPECT_EQ(camera.calls, Calls{"put_Speed 2"});
}

// A camera whose highest precise frame rate follows the bandwidth, as the
// camera reports it after a change.
struct BandwidthCamera : PageCamera {
    // The base call comes first so that the write is recorded. The limits then follow the new
    // bandwidth: 50 gives a maximum of 150, and a rate of 255 is cut to 150. A missing rate entry
    // is created as 0.
    HRESULT put_Option(uint32_t id, int32_t value) override {
        PageCamera::put_Option(id, value);
        if (id == VANDRELCAM_OPTION_BANDWIDTH) {
            options[VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX] = value * 3;
            auto& rate = options[VANDRELCAM_OPTION_PRECISE_FRAMERATE];
            rate = std::min(rate, value * 3);
        }
        return S_OK;
    }
};

// Rates are held in tenths of a frame per second: 5 to 300 reads "[0.5, 30.0]" and 255 reads
// "25.5".
TEST(PrecisePage, SetUpShowsBandwidthRangeAndRate) {
    BandwidthCamera camera;
    camera.options = {{VANDRELCAM_OPTION_BANDWIDTH, 100},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, 5},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, 300},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 255}};
    FakePageView view;
    PrecisePageRules rules(camera, view);
    rules.SetUp();
    EXPECT_EQ(view.ranges[kBandwidth], std::make_pair(1, 100));
    EXPECT_EQ(view.positions[kBandwidth], 100);
    EXPECT_EQ(view.texts[kBandwidthLabel], L"100");
    EXPECT_EQ(view.ranges[kFrameRate], std::make_pair(5, 300));
    EXPECT_EQ(view.texts[kRangeLabel], L"[0.5, 30.0]");
    EXPECT_EQ(view.texts[kFrameRateLabel], L"25.5");
    EXPECT_EQ(view.positions[kFrameRate], 255);
    // Filling the page must only read; a write here would change the camera merely because the
    // dialog opened.
    EXPECT_TRUE(camera.calls.empty());
}

TEST(PrecisePage, LoweringTheBandwidthNarrowsTheRangeAtOnce) {
    BandwidthCamera camera;
    // No minimum is given, so that read has no entry to answer from and the page has to fall back
    // to 1.
    camera.options = {{VANDRELCAM_OPTION_BANDWIDTH, 100},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, 300},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 255}};
    FakePageView view;
    PrecisePageRules rules(camera, view);
    rules.SetUp();
    EXPECT_EQ(view.ranges[kFrameRate], std::make_pair(1, 300));  // lowest preset 1
    // One bandwidth write has to trigger a fresh read of range and rate; otherwise the slider
    // would still offer rates up to 300 and stand at 255.
    rules.OnSlider(kBandwidth, 50);
    EXPECT_EQ(camera.calls, Calls{"put_Option 46 50"});
    EXPECT_EQ(view.texts[kBandwidthLabel], L"50");
    EXPECT_EQ(view.ranges[kFrameRate], std::make_pair(1, 150));
    EXPECT_EQ(view.texts[kRangeLabel], L"[0.1, 15.0]");
    EXPECT_EQ(view.positions[kFrameRate], 150);  // what the camera reports afterwards
    rules.OnSlider(kFrameRate, 123);
    // The slider position is written as it is, in tenths, so 123 goes to the camera and the label
    // shows 12.3.
    EXPECT_EQ(camera.calls.back(), "put_Option 45 123");
    EXPECT_EQ(view.texts[kFrameRateLabel], L"12.3");
}

// Uses the plain camera, whose range moves only when the test edits its options.
TEST(PrecisePage, RefreshFollowsTheCameraAndKeepsWhatCannotBeRead) {
    PageCamera camera;
    camera.options = {{VANDRELCAM_OPTION_BANDWIDTH, 80},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, 10},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, 200},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 100}};
    FakePageView view;
    PrecisePageRules rules(camera, view);
    rules.SetUp();
    // A sampling change elsewhere raises the camera's range.
    camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX] = 600;
    camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE] = 450;
    rules.Refresh();
    EXPECT_EQ(view.ranges[kFrameRate], std::make_pair(10, 600));
    EXPECT_EQ(view.positions[kFrameRate], 450);

    // With all three reads failing, the page must keep its last good values: bandwidth 80, range
    // 10 to 600 and label 45.0.
    camera.failing = {"get_Option 46", "get_Option 44", "get_Option 45"};
    rules.Refresh();
    EXPECT_EQ(view.positions[kBandwidth], 80);
    EXPECT_EQ(view.ranges[kFrameRate], std::make_pair(10, 600));
    EXPECT_EQ(view.texts[kFrameRateLabel], L"45.0");
    EXPECT_TRUE(camera.calls.empty());
}

}  // namespace
}  // namespace vandrel::pages::test
