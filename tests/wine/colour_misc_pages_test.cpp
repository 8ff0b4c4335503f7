// The colour, global, miscellaneous and frame-rate pages in the page host
// under Wine, on a filter over a scripted camera: each page made through the
// server's class factory shows the camera's values, and the user's clicks
// and slider moves reach the camera. With VANDREL_PAGE_SCREENSHOTS set to a
// folder, each family leaves a screenshot there.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dshow/fakes/one_resolution_camera.h"
#include "dshow/filter/page_lists.h"
#include "dshow/pages/colour_page_rules.h"
#include "dshow/pages/global_page_rules.h"
#include "dshow/pages/misc_page_rules.h"
#include "dshow/pages/precise_page_rules.h"
#include "dshow/pages/roi_page_rules.h"
#include "dshow/pages/speed_page_rules.h"
#include "pages/page_camera.h"
#include "tests/wine/page_host.h"

namespace {

using namespace vandrel;
using vandrel::testing::PageHost;
using vandrel::testing::ScriptedFilter;

// RAW8, RAW12, RAW16 and the low-noise notice; a 64 × 48 colour camera.
const OrvixcamModelInfo kModel = [] {
    // Value-initialised, so the fields not set below stay zero or null. The flag needs the ull
    // suffixes: bit 38 lies beyond 32 bits, and shifting a plain int that far is undefined.
    OrvixcamModelInfo model{};
    model.name = "Scripted Model";
    model.flag = 0x80000000ull | 0x2000ull | 0x8000ull | (1ull << 38);
    model.preview = 1;
    model.res[0] = {64, 48};
    return model;
}();

// Fixes the answers that decide which pages and captions appear, while the base classes keep the
// state that the tests script and the log of calls. Only the colour answer varies, through the
// constructor; the default lets the fixture hold a camera without arguments.
class WineCamera final : public dshow::test::OneResolutionCamera<pages::test::PageCamera> {
  public:
    explicit WineCamera(bool colour = true) : colour_(colour) {}
    HRESULT get_MaxFrameRate(uint32_t) override { return 30; }
    HRESULT get_MonoMode() override { return colour_ ? 1 : 0; }
    HRESULT get_MaxBitDepth() override { return 16; }
    HRESULT put_VignetEnable(int32_t) override { return S_OK; }
    const OrvixcamModelInfo* query_Model() override { return &kModel; }
    // Index -1 answers how many entries there are, here one, and index 0 is that entry. For other
    // indexes the output is left untouched. The entry gives the miscellaneous page its "16 Bits
    // (HDR12HL)" caption.
    HRESULT get_DeviceTableByte(int32_t index, int32_t* out) override {
        if (index == -1)
            *out = 1;
        else if (index == 0)
            *out = 17;  // HDR12HL
        else
            return E_INVALIDARG;
        return S_OK;
    }

  private:
    const bool colour_;
};

// An unset variable gives an empty path, which Shoot takes as the sign to make no screenshot, so
// ordinary runs write no files.
std::string ScreenshotPath(const char* name) {
    const char* folder = std::getenv("VANDREL_PAGE_SCREENSHOTS");
    return folder ? std::string(folder) + "\\" + name + ".bmp" : std::string();
}

// The members are declared in the order of their dependence: the filter is built on the camera,
// and the host connects its page to the filter. Destruction runs the other way, so the page goes
// first and the camera last.
class PageFamilies : public ::testing::Test {
  protected:
    // Tests script the camera before this call, because they expect its values on the page
    // straight after it. A failed ASSERT leaves only this function, not the test that called it.
    void Open(const char* pageClass) {
        ASSERT_TRUE(filter.Open());
        ASSERT_EQ(host.Create(pageClass), S_OK) << pageClass;
        ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
        ASSERT_EQ(host.Activate(), S_OK);
        // Drops the calls made while opening, so a test can compare the whole log with what the
        // user's actions caused.
        camera.calls.clear();
    }
    int Position(int slider) {
        return static_cast<int>(SendMessageW(host.Control(slider), TBM_GETPOS, 0, 0));
    }
    // The user drags a slider to `position`.
    void Slide(int slider, int position) {
        // TBM_SETPOS moves the thumb but tells the parent nothing, so the scroll message that a
        // real drag would cause is delivered separately. It carries the position in 16 bits: -30
        // travels as 0xFFE2 and must still reach the camera as -30.
        SendMessageW(host.Control(slider), TBM_SETPOS, TRUE, position);
        host.Scroll(slider, WM_HSCROLL, TB_THUMBPOSITION, static_cast<WORD>(position));
    }
    void Shoot(const char* name) {
        const std::string path = ScreenshotPath(name);
        if (!path.empty()) host.Screenshot(path.c_str());
    }

    WineCamera camera;
    ScriptedFilter filter{camera};
    PageHost host;
};

TEST_F(PageFamilies, TemperatureTintPageShowsAndWritesTheCamera) {
    camera.temperature = 5200;
    camera.tint = 1100;
    camera.values["gamma"] = 120;
    Open("CColorTemptintPropertyPage");
    EXPECT_EQ(Position(pages::colour_ids::kTemperature), 5200);
    EXPECT_EQ(host.Text(pages::colour_ids::kTintLabel), L"1100");
    // Gamma is kept in hundredths: 120 is shown as 1.20.
    EXPECT_EQ(host.Text(pages::colour_ids::kGammaLabel), L"1.20");
    Slide(pages::colour_ids::kTemperature, 4000);
    EXPECT_EQ(camera.temperature, 4000);
    // Moving one slider must not disturb the other value of the pair.
    EXPECT_EQ(camera.tint, 1100);
    host.Click(pages::colour_ids::kTempTintDefaults);
    EXPECT_EQ(camera.temperature, 6503);
    // The thumb is checked as well as the camera, since the defaults button must also refresh the
    // page's own controls, here from 4000 to 6503.
    EXPECT_EQ(Position(pages::colour_ids::kTemperature), 6503);
    host.Click(pages::colour_ids::kOnce);
    EXPECT_EQ(camera.calls.back(), "AwbOnce");
    // The camera's result reaches the page through its window.
    camera.tempTintCallback(3300, 900, camera.callbackContext);
    // Gives the dialog its turn to handle what the callback queued, before the slider is read.
    host.Pump();
    EXPECT_EQ(Position(pages::colour_ids::kTemperature), 3300);
    Shoot("colour");
}

TEST_F(PageFamilies, RgbPageKeepsTheOtherGains) {
    // Three different gains, so that a swapped or stale channel would show in the written triple.
    camera.gains[0] = 5, camera.gains[1] = 6, camera.gains[2] = 7;
    Open("CColorRgbPropertyPage");
    EXPECT_EQ(Position(pages::colour_ids::kBlue), 7);
    Slide(pages::colour_ids::kGreen, -30);
    // The gains are written as one triple. Moving green replaces the middle value only: 5 6 7
    // becomes 5 -30 7. Comparing the whole log also proves that one drag makes one call.
    EXPECT_EQ(camera.calls, std::vector<std::string>{"put_WhiteBalanceGain 5 -30 7"});
}

// Returns 0xFF when the value is absent or is not a DWORD. The page stores 0 or 1, so a missing
// value can't be mistaken for an unticked box.
DWORD ReadAwbRgbValue() {
    DWORD value = 0xFF, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vandrel\\dshow", L"AwbRGB", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS)
        return 0xFF;
    return value;
}

TEST_F(PageFamilies, GlobalPageTogglesAwbRgbAndNotesTheReopening) {
    // Starts from no stored value, which the page must show as an unticked box. The result is
    // ignored because the value may well be absent already.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Vandrel\\dshow", L"AwbRGB");
    Open("CGlobalPropertyPage");
    const std::wstring caption = L"White balance RGB mode (Take effect after reopening the camera)";
    EXPECT_EQ(host.Text(pages::kAwbRgbCheck), caption);
    EXPECT_FALSE(host.Checked(pages::kAwbRgbCheck));
    host.Click(pages::kAwbRgbCheck);
    EXPECT_EQ(ReadAwbRgbValue(), 1u);
    Shoot("global");
    host.Click(pages::kAwbRgbCheck);
    EXPECT_EQ(ReadAwbRgbValue(), 0u);
    // A new activation makes a new dialog: the note once.
    host.Click(pages::kAwbRgbCheck);
    // Two clicks had brought the value back to 0, and the third stored 1. The new dialog must
    // therefore come up ticked, with the note in its caption once and not appended a second time.
    ASSERT_EQ(host.Deactivate(), S_OK);
    ASSERT_EQ(host.Activate(), S_OK);
    EXPECT_EQ(host.Text(pages::kAwbRgbCheck), caption);
    EXPECT_TRUE(host.Checked(pages::kAwbRgbCheck));
    // The value lives in the user's registry and outlasts the test, so it is removed for the tests
    // that follow.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Vandrel\\dshow", L"AwbRGB");
    // This choice is kept in the registry alone: neither the clicks nor the second activation may
    // log a call on the camera.
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(PageFamilies, MiscPageCaptionsAndWritesWithTheModelsFormats) {
    // Zero for the mode and the pixel format makes the page open with the bin and 8-bit buttons
    // chosen, so the clicks on skip and deep below are real changes.
    camera.values["mode"] = 0;
    camera.options[VANDRELCAM_OPTION_LOW_NOISE] = 0;
    camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = 0;
    Open("CMisc5FormatPropertyPage");
    using namespace pages::misc_ids;
    EXPECT_EQ(host.Text(kDeep), L"16 Bits");
    EXPECT_EQ(host.Text(kHdr), L"16 Bits (HDR12HL)");
    EXPECT_TRUE(host.Checked(kEightBits));
    EXPECT_TRUE(host.Checked(kBin));
    host.Click(kSkip);
    host.Click(kDeep);
    host.Click(kHorizontal);
    host.Click(kLowNoise);
    // One call for each click, in the order of the clicks. Options are logged by number: the deep
    // button gives option 26 the value 4, and the low-noise box gives option 56 the value 1. The
    // extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"put_Mode 1", "put_Option 26 4",
                                                      "put_HFlip 1", "put_Option 56 1"}));
    Shoot("misc");
}

TEST_F(PageFamilies, PrecisePageFollowsTheBandwidth) {
    // Frame rates are held in tenths of a frame per second: 10 and 300 are shown as [1.0, 30.0],
    // and 200 as 20.0. The slider uses the same unit, so position 150 is written unchanged and
    // means 15.0.
    camera.options = {{VANDRELCAM_OPTION_BANDWIDTH, 90},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, 10},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, 300},
                      {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 200}};
    Open("CPrecisePropertyPage");
    using namespace pages::precise_ids;
    EXPECT_EQ(Position(kBandwidth), 90);
    EXPECT_EQ(host.Text(kRangeLabel), L"[1.0, 30.0]");
    EXPECT_EQ(host.Text(kFrameRateLabel), L"20.0");
    Slide(kFrameRate, 150);
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE], 150);
    // Another page changed the sampling: the range is read again.
    camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX] = 600;
    // Posted, not sent, so the dialog handles it during the Pump that follows. Only then does the
    // label show the new maximum, 600 as 60.0.
    PostMessageW(host.Dialog(), 0xA761, 0, 0);
    host.Pump();
    EXPECT_EQ(host.Text(kRangeLabel), L"[1.0, 60.0]");
    Shoot("frame_rate");
}

TEST_F(PageFamilies, SpeedPageWritesTheLevel) {
    camera.maxSpeed = 3;
    camera.values["speed"] = 2;
    Open("CSpeedPropertyPage");
    EXPECT_EQ(Position(pages::kSpeedSlider), 2);
    Slide(pages::kSpeedSlider, 1);
    // The level is written once, and nothing else goes to the camera with it.
    EXPECT_EQ(camera.calls, std::vector<std::string>{"put_Speed 1"});
}

// The pages of this module's families that the filter lists.
std::vector<std::string> ListedFamilyPages(::IUnknown* filter) {
    // The order of this table doesn't matter, since the result follows the filter's own order.
    // Pages that the filter lists from other families are passed over.
    static const char* const kFamilies[] = {
        "CColorTemptintPropertyPage", "CColorRgbPropertyPage",      "CGlobalPropertyPage",
        "CMisc2PropertyPage",         "CMisc2BitDepthPropertyPage", "CMisc2FormatPropertyPage",
        "CMisc4PropertyPage",         "CMisc4BitDepthPropertyPage", "CMisc4FormatPropertyPage",
        "CMisc5PropertyPage",         "CMisc5BitDepthPropertyPage", "CMisc5FormatPropertyPage",
        "CSpeedPropertyPage",         "CPrecisePropertyPage",       "CRoiPropertyPage"};
    ISpecifyPropertyPages* specify = nullptr;
    if (FAILED(
            filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        return {};
    // Zeroed, so that without any pages the loop runs no rounds and CoTaskMemFree gets a null
    // pointer, which it accepts.
    CAUUID pages{};
    specify->GetPages(&pages);
    specify->Release();
    std::vector<std::string> listed;
    // The outer loop walks the filter's list, which keeps its order in the result. The callers
    // compare that order too.
    for (ULONG i = 0; i < pages.cElems; ++i)
        for (const char* name : kFamilies)
            if (IsEqualGUID(pages.pElems[i],
                            reinterpret_cast<const GUID&>(*dshow::PageClsid(name))))
                listed.push_back(name);
    // By COM's rules the array belongs to the caller once GetPages returns, so it outlives the
    // released interface and must be freed here.
    CoTaskMemFree(pages.pElems);
    return listed;
}

// Creates the key when it is absent and opens it otherwise, so this works for a user who has never
// stored a setting.
void SetAwbRgb(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Vandrel\\dshow", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"AwbRGB", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(key);
}

TEST(ListedPages, EveryListedPageOfTheseFamiliesIsMadeAndActivates) {
    using Names = std::vector<std::string>;
    // Each switch picks between pages. The stored RGB choice gives the gains page in place of
    // temperature and tint, and a monochrome camera has neither. A bandwidth option gives the
    // precise page in place of the speed page. Without sampling a colour camera gets the Misc4
    // page, not Misc5, and a monochrome one gets Misc2. The names are compared in order.
    const struct {
        const char* what;
        bool colour;
        bool rgb;
        bool sampling;
        bool bandwidth;
        Names expected;
    } cases[] = {
        {"colour, temperature and tint, bin/skip",
         true,
         false,
         true,
         false,
         {"CRoiPropertyPage", "CColorTemptintPropertyPage", "CSpeedPropertyPage",
          "CMisc5FormatPropertyPage", "CGlobalPropertyPage"}},
        {"colour, RGB gains, no bin/skip, bandwidth",
         true,
         true,
         false,
         true,
         {"CRoiPropertyPage", "CColorRgbPropertyPage", "CPrecisePropertyPage",
          "CMisc4FormatPropertyPage", "CGlobalPropertyPage"}},
        {"monochrome",
         false,
         false,
         true,
         true,
         {"CRoiPropertyPage", "CPrecisePropertyPage", "CMisc2FormatPropertyPage",
          "CGlobalPropertyPage"}},
    };
    for (const auto& c : cases) {
        // Stored before the filter is opened, because a change of this setting takes effect only
        // when the camera is reopened.
        SetAwbRgb(c.rgb ? 1 : 0);
        // A fresh camera and filter for each case, so no option or failure carries over into the
        // next one.
        WineCamera camera(c.colour);
        if (!c.sampling) camera.failing.insert("get_Mode");
        if (c.bandwidth) camera.options[VANDRELCAM_OPTION_BANDWIDTH] = 50;
        ScriptedFilter filter(camera);
        ASSERT_TRUE(filter.Open()) << c.what;
        const Names listed = ListedFamilyPages(filter.Filter());
        EXPECT_EQ(listed, c.expected) << c.what;
        for (const std::string& name : listed) {
            // One host for each page, gone before the next page is made. All pages of a case
            // connect to the same open filter.
            PageHost host;
            ASSERT_EQ(host.Create(name.c_str()), S_OK) << name;
            ASSERT_EQ(host.Connect(filter.Filter()), S_OK) << name;
            EXPECT_EQ(host.Activate(), S_OK) << name;
            EXPECT_NE(host.Dialog(), nullptr) << name;
        }
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Vandrel\\dshow", L"AwbRGB");
}

// A press and drag of the mouse in the region page's drawing area.
void Drag(HWND area, POINT from, POINT to) {
    // Client coordinates, with the button marked as held until the release. The one move between
    // goes halfway across at the starting height: from (100, 50) to (120, 60) it passes (110, 50).
    // The messages are sent, so the page has handled the whole drag when this returns.
    SendMessageW(area, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageW(area, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, from.y));
    SendMessageW(area, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(PageFamilies, RegionPageMarksMovesAndStopsMarking) {
    camera.size[0] = 640, camera.size[1] = 480;
    camera.region = {100, 100, 300, 300};
    camera.values["hflip"] = 1;
    // The steps of Open are spelled out because Open clears the log, and the call checked next is
    // the last one that activation makes.
    ASSERT_TRUE(filter.Open());
    ASSERT_EQ(host.Create("CRoiPropertyPage"), S_OK);
    ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
    ASSERT_EQ(host.Activate(), S_OK);
    EXPECT_EQ(camera.calls.back(), "put_AEAuxRectBlink 1");

    // Right on the flipped picture is left in the camera.
    host.Key(pages::kRoiArea, VK_RIGHT);
    // The region is 100 to 300 across. One step right in the mirrored picture takes one from both
    // sides in the camera, 99 to 299, and leaves the rows alone.
    EXPECT_EQ(camera.calls.back(), "put_WBRect 99 100 299 300");

    HWND area = host.Control(pages::kRoiArea);
    RECT client{};
    GetClientRect(area, &client);
    // Computed with the page's own layout rules, so the test finds the region on screen whatever
    // size the drawing area has.
    const pages::RoiLayout layout = pages::LayoutImage(640, 480, client.right, client.bottom);
    // The flags say mirrored across but not down. The camera's columns 99 to 299 of 640 then
    // appear at about 341 to 541, before scaling to the drawing area.
    const OrvixcamRect picture = pages::RegionInPicture(layout, camera.region, {true, false});
    const POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
    // A press inside the region moves it. Going right on the mirrored picture lowers the camera's
    // left side, while the width of 200 and the top stay as they were.
    Drag(area, middle, {middle.x + 20, middle.y});
    EXPECT_LT(camera.region.left, 99);
    EXPECT_EQ(camera.region.right - camera.region.left, 200);
    EXPECT_EQ(camera.region.top, 100);

    // A new region drawn from outside the old one.
    Drag(area, {layout.imageRect.left + 2, layout.imageRect.top + 2},
         {layout.imageRect.left + 40, layout.imageRect.top + 30});
    // The drag covers the picture's top left corner. Mirrored, that is the right end of the
    // camera's 640 columns, so the left side lies beyond 500. Rows are not mirrored, so the top
    // stays near 0.
    EXPECT_GT(camera.region.left, 500);
    EXPECT_LT(camera.region.top, 10);
    Shoot("region");

    ASSERT_EQ(host.Deactivate(), S_OK);
    // The blinking that activation switched on must end with the page.
    EXPECT_EQ(camera.calls.back(), "put_AEAuxRectBlink 0");
}

}  // namespace
