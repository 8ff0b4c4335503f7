// The histogram page in a property frame under Wine: the channel list, the
// typed and dragged levels and the buttons reaching the scripted camera,
// histograms arriving from another thread, and the colour/gray switch.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "dshow/pages/exposure_histogram_camera.h"
#include "dshow/pages/histogram_controls.h"
#include "tests/wine/page_host.h"

namespace vandrel::testing {
namespace {

using namespace vandrel::pages::histogram_ids;
using pages::test::ExposureHistogramCamera;

// Runs the histogram property page in a frame against a scripted camera and checks both what the
// page shows and what it writes to the camera. Open() takes the page through create, connect and
// activate, and the callbacks the tests fire are expected to be installed by then. Input goes in
// as window messages to the page's controls, and results are read back from the camera's level
// arrays and its list of calls. Callbacks are followed by a Pump() so that the page's window can
// handle what they left for it.
struct HistogramPageTest : ::testing::Test {
    ExposureHistogramCamera camera;
    std::unique_ptr<ScriptedFilter> filter;
    // Members are destroyed in reverse order, so the host goes first, then the filter, and the
    // camera last.
    PageHost host{L"vandrelfilter_sim.dll"};

    void Open() {
        filter = std::make_unique<ScriptedFilter>(camera);
        ASSERT_TRUE(filter->Open());
        ASSERT_EQ(host.Create("CHistogramPropertyPage"), S_OK);
        ASSERT_EQ(host.Connect(filter->Filter()), S_OK);
        ASSERT_EQ(host.Activate(), S_OK);
    }
    std::vector<std::wstring> ChannelItems() {
        std::vector<std::wstring> items;
        const HWND list = host.Control(kChannelList);
        const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so an entry must fit in 63 characters and its
            // terminator.
            wchar_t text[64] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    void Choose(int item) {
        // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE has to follow by hand,
        // as after a user's choice.
        SendMessageW(host.Control(kChannelList), CB_SETCURSEL, item, 0);
        host.Command(kChannelList, CBN_SELCHANGE);
    }
    void Type(int edit, const wchar_t* text) {
        SetWindowTextW(host.Control(edit), text);
        host.Key(edit, VK_RETURN);
    }
    // A histogram from the camera's own thread: a ramp in every channel.
    void DeliverHistogram() {
        ASSERT_NE(camera.histogramCallback, nullptr);
        std::array<float, 256> ramp;
        // The values climb from 0 to 63 and start again, so bin 63 holds 63 and bin 64 holds 0.
        for (int i = 0; i < 256; ++i) ramp[i] = static_cast<float>(i % 64);
        std::thread library([&] {
            camera.histogramCallback(ramp.data(), ramp.data(), ramp.data(), ramp.data(),
                                     camera.histogramContext);
        });
        // The join keeps the local ramp alive for the whole callback, and whatever the callback
        // posts is queued before Pump() runs.
        library.join();
        host.Pump();
    }
    // Writes the camera's fields directly, without telling the page. Entries 0 to 2 are blue,
    // green and red; entry 3 is the gray one.
    void SetLevels(std::array<uint16_t, 4> low, std::array<uint16_t, 4> high) {
        std::copy(low.begin(), low.end(), camera.levelLow);
        std::copy(high.begin(), high.end(), camera.levelHigh);
    }
    std::array<uint16_t, 4> Highs() const {
        return {camera.levelHigh[0], camera.levelHigh[1], camera.levelHigh[2], camera.levelHigh[3]};
    }
    std::array<uint16_t, 4> Lows() const {
        return {camera.levelLow[0], camera.levelLow[1], camera.levelLow[2], camera.levelLow[3]};
    }
};

TEST_F(HistogramPageTest, AColourCameraListsItsChannelsAndAsksForAHistogram) {
    SetLevels({10, 20, 30, 0}, {200, 220, 240, 255});
    Open();
    EXPECT_EQ(ChannelItems(), (std::vector<std::wstring>{L"Blue", L"Green", L"Red", L"RGB"}));
    EXPECT_EQ(SendMessageW(host.Control(kChannelList), CB_GETCURSEL, 0, 0), 3);
    // "RGB" shows the lowest low and the highest high of the three colours: min(10, 20, 30) is 10
    // and max(200, 220, 240) is 240. Entry 3 takes no part, or the edits would read 0 and 255.
    EXPECT_EQ(host.Text(kLeftEdit), L"10");
    EXPECT_EQ(host.Text(kRightEdit), L"240");
    EXPECT_EQ(camera.Count("GetHistogram"), 1u);
    EXPECT_EQ(camera.Count("put_ChromeCallback on"), 1u);
    DeliverHistogram();
    host.Screenshot("histogram_page.bmp");

    Choose(1);  // green
    EXPECT_EQ(host.Text(kLeftEdit), L"20");
    EXPECT_EQ(host.Text(kRightEdit), L"220");
    Choose(3);  // back to "RGB": the colour entries merge
    // Choosing "RGB" writes the merged pair 10 and 240 to entries 0 to 2, while entry 3 keeps 0
    // and 255.
    EXPECT_EQ(Lows(), (std::array<uint16_t, 4>{10, 10, 10, 0}));
    EXPECT_EQ(Highs(), (std::array<uint16_t, 4>{240, 240, 240, 255}));
}

TEST_F(HistogramPageTest, TypedValuesGoToThePageNotTheFrame) {
    Open();
    // 300 is above the largest level and is held at 255.
    Type(kRightEdit, L"300");
    EXPECT_EQ(Highs(), (std::array<uint16_t, 4>{255, 255, 255, 255}));
    // Set behind the page's back: the swap below uses these highs of 100, not the 255 from the
    // step before, so the page works from the camera's current levels.
    SetLevels({0, 0, 0, 0}, {100, 100, 100, 255});
    Type(kLeftEdit, L"150");  // above the highs: swapped
    EXPECT_EQ(Lows(), (std::array<uint16_t, 4>{100, 100, 100, 0}));
    EXPECT_EQ(Highs(), (std::array<uint16_t, 4>{150, 150, 150, 255}));
    EXPECT_EQ(host.Text(kLeftEdit), L"100");
    Type(kLeftEdit, L"");  // an empty edit changes nothing
    EXPECT_EQ(Lows(), (std::array<uint16_t, 4>{100, 100, 100, 0}));
    // Three Enter keys were sent by now, and none may press the frame's OK button.
    EXPECT_EQ(host.FrameOkCount(), 0);
}

TEST_F(HistogramPageTest, ButtonsAndADraggedMarker) {
    SetLevels({10, 20, 30, 0}, {200, 220, 240, 255});
    Open();
    host.Click(kDefaultsButton);
    EXPECT_EQ(Lows(), (std::array<uint16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Highs(), (std::array<uint16_t, 4>{255, 255, 255, 255}));
    host.Click(kAutoButton);
    EXPECT_EQ(camera.Count("LevelRangeAuto"), 1u);
    // The first request came from Open() and the second from the auto button; the defaults button
    // asked for none.
    EXPECT_EQ(camera.Count("GetHistogram"), 2u);
    EXPECT_EQ(host.Text(kLeftEdit), L"8");
    host.Click(kRefreshButton);
    EXPECT_EQ(camera.Count("GetHistogram"), 3u);

    // The right marker (level 240) dragged to the plot's middle.
    const HWND plot = host.Control(kPlot);
    RECT client;
    GetClientRect(plot, &client);
    const int width = client.right - 4;  // the control was widened by 4
    // A level's place is its share of 255 across the width: at a width of 300, level 240 sits at x
    // = 282. The press has to land on the marker for the drag to move it.
    const int markerX = static_cast<int>(240.0 / 255.0 * width);
    SendMessageW(plot, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(markerX, 10));
    SendMessageW(plot, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(width / 2, 10));
    SendMessageW(plot, WM_LBUTTONUP, 0, MAKELPARAM(width / 2, 10));
    host.Pump();
    // The way back from place to level, multiplying before the integer division: at a width of
    // 300, 150 * 255 / 300 gives 127.
    const uint16_t middle = static_cast<uint16_t>(width / 2 * 255 / width);
    // The drag under "RGB" moves the three colours only. Entry 3 was 255 after the defaults
    // button, so its 240 comes from the auto step.
    EXPECT_EQ(Highs(), (std::array<uint16_t, 4>{middle, middle, middle, 240}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HistogramPageTest, GrayOutputAndMonochromeCameras) {
    Open();
    // The new mode must be in place before the callback fires, because the page looks it up in
    // response.
    camera.grayOutput = 1;
    ASSERT_NE(camera.chromeCallback, nullptr);
    camera.chromeCallback(camera.chromeContext);
    host.Pump();
    EXPECT_EQ(ChannelItems(), (std::vector<std::wstring>{L"Gray"}));
    EXPECT_EQ(camera.Count("GetHistogram"), 2u);
    Type(kLeftEdit, L"40");  // entry 3 only
    EXPECT_EQ(Lows(), (std::array<uint16_t, 4>{0, 0, 0, 40}));

    EXPECT_EQ(host.Deactivate(), S_OK);
    EXPECT_EQ(camera.calls.back(), "put_ChromeCallback off");
    // The camera still holds the histogram callback after deactivation, so a late delivery must be
    // harmless.
    DeliverHistogram();  // for a page that is gone: dropped

    ExposureHistogramCamera mono;
    // Set before the filter and the page exist, so the single entry comes from the camera's kind
    // and not from a gray switch.
    mono.monochrome = true;
    ScriptedFilter monoFilter(mono);
    PageHost monoHost{L"vandrelfilter_sim.dll"};
    ASSERT_EQ(monoHost.Create("CHistogramPropertyPage"), S_OK);
    ASSERT_EQ(monoHost.Connect(monoFilter.Filter()), S_OK);
    ASSERT_EQ(monoHost.Activate(), S_OK);
    const HWND list = monoHost.Control(kChannelList);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
}

}  // namespace
}  // namespace vandrel::testing
