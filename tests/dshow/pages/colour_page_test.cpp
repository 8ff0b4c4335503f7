// The colour pages: slider-to-camera mapping, defaults, the one-shot white
// balance and its results, and refreshing from the camera.
#include <gtest/gtest.h>

#include "dshow/pages/colour_page_rules.h"
#include "fake_page_view.h"
#include "page_camera.h"

namespace vandrel::pages::test {
namespace {

using namespace colour_ids;
using Calls = std::vector<std::string>;

// A page's rules together with the fakes they work on. The camera and the view are declared first
// because the rules are constructed from them.
struct ColourPage {
    explicit ColourPage(int dialog) : rules(camera, view, dialog) {}
    PageCamera camera;
    FakePageView view;
    ColourPageRules rules;
};

// The ranges and positions are compared as whole maps, so a control of the other variant that was
// set by mistake would fail the test as well. Gamma is kept in hundredths: 125 is shown as "1.25".
TEST(ColourPage, SetUpGivesTheRangesOfItsVariantAndShowsTheCamera) {
    ColourPage tempTint(kColourTempTintDialog);
    tempTint.camera.temperature = 5000;
    tempTint.camera.tint = 900;
    tempTint.camera.values = {
        {"hue", -5}, {"saturation", 200}, {"brightness", 3}, {"contrast", -7}, {"gamma", 125}};
    tempTint.rules.SetUp();
    const std::map<int, std::pair<int, int>> tempTintRanges = {{kTemperature, {1000, 25000}},
                                                               {kTint, {100, 2500}},
                                                               {kHue, {-180, 180}},
                                                               {kSaturation, {0, 255}},
                                                               {kBrightness, {-128, 128}},
                                                               {kContrast, {-150, 150}},
                                                               {kGamma, {20, 180}}};
    EXPECT_EQ(tempTint.view.ranges, tempTintRanges);
    const std::map<int, int> positions = {{kTemperature, 5000}, {kTint, 900},     {kHue, -5},
                                          {kSaturation, 200},   {kBrightness, 3}, {kContrast, -7},
                                          {kGamma, 125}};
    EXPECT_EQ(tempTint.view.positions, positions);
    EXPECT_EQ(tempTint.view.texts[kTemperatureLabel], L"5000");
    EXPECT_EQ(tempTint.view.texts[kHueLabel], L"-5");
    EXPECT_EQ(tempTint.view.texts[kGammaLabel], L"1.25");
    // The fake records the writes here. Showing the camera's values must not send them back to it.
    EXPECT_TRUE(tempTint.camera.calls.empty());

    ColourPage rgb(kColourRgbDialog);
    rgb.camera.gains[0] = 10, rgb.camera.gains[1] = -20, rgb.camera.gains[2] = 30;
    rgb.rules.SetUp();
    for (const int gain : {kRed, kGreen, kBlue})
        EXPECT_EQ(rgb.view.ranges[gain], std::make_pair(-127, 127));
    // count() is used because operator[] would insert the missing control into the map.
    EXPECT_EQ(rgb.view.ranges.count(kTemperature), 0u);
    EXPECT_EQ(rgb.view.positions[kGreen], -20);
    EXPECT_EQ(rgb.view.texts[kBlueLabel], L"30");
}

// Each failing getter is named. A control whose value cannot be read keeps its position, here 77,
// or gets none at all, and the refresh still goes on to the controls that can be read.
TEST(ColourPage, AFailingGetterLeavesItsControl) {
    ColourPage page(kColourTempTintDialog);
    page.camera.failing = {"get_TempTint", "get_Gamma"};
    page.view.SetPosition(kGamma, 77);
    page.rules.Refresh();
    EXPECT_EQ(page.view.positions.count(kTemperature), 0u);
    EXPECT_EQ(page.view.positions[kGamma], 77);
    EXPECT_EQ(page.view.positions[kSaturation], 0);  // the camera's value
}

// Temperature and tint go to the camera in one call, so moving one slider needs the other's value
// too. That value comes from the view, not from the camera: the first write carries the shown tint
// 1200 and not the camera's 1500.
TEST(ColourPage, SlidersWriteWhatTheyShow) {
    ColourPage page(kColourTempTintDialog);
    page.view.SetPosition(kTint, 1200);
    page.camera.tint = 1500;  // the camera's tint is not what the slider shows
    page.rules.OnSlider(kTemperature, 4000);
    // The moved slider's value reaches the rules as an argument, so the test puts it into the view
    // itself. The next write, for the tint, takes its temperature from there.
    page.view.SetPosition(kTemperature, 4000);
    page.rules.OnSlider(kTint, 800);
    page.rules.OnSlider(kGamma, 150);
    page.rules.OnSlider(kSaturation, 64);
    EXPECT_EQ(page.camera.calls, (Calls{"put_TempTint 4000 1200", "put_TempTint 4000 800",
                                        "put_Gamma 150", "put_Saturation 64"}));
    EXPECT_EQ(page.view.texts[kTemperatureLabel], L"4000");
    EXPECT_EQ(page.view.texts[kTintLabel], L"800");
    EXPECT_EQ(page.view.texts[kGammaLabel], L"1.50");
}

// The camera takes the three gains together. The two that were not moved are read from it first:
// 11, 22, 33 with green moved to -40 is written as 11, -40, 33. If that read fails nothing is
// written, because the other two gains would be unknown.
TEST(ColourPage, AGainSliderKeepsTheOtherGainsOrWritesNothing) {
    ColourPage page(kColourRgbDialog);
    page.camera.gains[0] = 11, page.camera.gains[1] = 22, page.camera.gains[2] = 33;
    page.rules.OnSlider(kGreen, -40);
    EXPECT_EQ(page.camera.calls, Calls{"put_WhiteBalanceGain 11 -40 33"});
    EXPECT_EQ(page.view.texts[kGreenLabel], L"-40");

    page.camera.calls.clear();
    page.camera.failing = {"get_WhiteBalanceGain"};
    page.rules.OnSlider(kRed, 5);
    EXPECT_TRUE(page.camera.calls.empty());
    EXPECT_EQ(page.camera.gains[1], -40);
}

// A defaults button writes only its own group, and a button that belongs to the other variant
// writes nothing. These buttons need no callbacks, so an empty set is passed.
TEST(ColourPage, DefaultsOfEachGroup) {
    const struct {
        int dialog;
        int button;
        Calls calls;
    } cases[] = {
        {kColourTempTintDialog, kTempTintDefaults, {"put_TempTint 6503 1000"}},
        {kColourRgbDialog, kGainDefaults, {"put_WhiteBalanceGain 0 0 0"}},
        {kColourRgbDialog, kTempTintDefaults, {}},
        {kColourTempTintDialog, kGainDefaults, {}},
        {kColourRgbDialog,
         kHueSaturationBrightnessDefaults,
         {"put_Hue 0", "put_Saturation 128", "put_Brightness 0"}},
        {kColourTempTintDialog, kContrastGammaDefaults, {"put_Contrast 0", "put_Gamma 100"}},
    };
    for (const auto& c : cases) {
        // A new page for each case keeps the recorded calls of one case out of the next.
        ColourPage page(c.dialog);
        page.rules.OnCommand(c.button, {});
        EXPECT_EQ(page.camera.calls, c.calls) << c.dialog << " " << c.button;
    }
    // The defaults must also reach the sliders and labels, not only the camera. Gamma 100 reads
    // "1.00".
    ColourPage page(kColourTempTintDialog);
    page.rules.OnCommand(kContrastGammaDefaults, {});
    EXPECT_EQ(page.view.texts[kGammaLabel], L"1.00");
    EXPECT_EQ(page.view.positions[kGamma], 100);
    page.rules.OnCommand(kTempTintDefaults, {});
    EXPECT_EQ(page.view.positions[kTemperature], 6503);
    EXPECT_EQ(page.view.texts[kTintLabel], L"1000");
}

// These callbacks do nothing; the test only compares their addresses with what the camera was
// given.
void TempTintResult(int, int, void*) {}
void GainResult(const int*, void*) {}

// The dialog variant decides both the camera call and the callback: AwbOnce with the temperature
// and tint callback, or AwbInit with the gain callback. The caller's context pointer is passed
// through unchanged.
TEST(ColourPage, OnceStartsTheVariantsBalanceAndItsResultIsShownOnly) {
    int context = 0;
    const OnceCallbacks once{&TempTintResult, &GainResult, &context};
    ColourPage tempTint(kColourTempTintDialog);
    tempTint.rules.OnCommand(kOnce, once);
    EXPECT_EQ(tempTint.camera.calls, Calls{"AwbOnce"});
    EXPECT_EQ(tempTint.camera.tempTintCallback, &TempTintResult);
    EXPECT_EQ(tempTint.camera.callbackContext, &context);
    tempTint.rules.OnTempTint(4200, 1300);
    EXPECT_EQ(tempTint.view.positions[kTemperature], 4200);
    EXPECT_EQ(tempTint.view.texts[kTintLabel], L"1300");
    // Still only the call that started the balance. Writing the result back would show up as a
    // second one.
    EXPECT_EQ(tempTint.camera.calls.size(), 1u);

    ColourPage rgb(kColourRgbDialog);
    rgb.rules.OnCommand(kOnce, once);
    EXPECT_EQ(rgb.camera.calls, Calls{"AwbInit"});
    EXPECT_EQ(rgb.camera.gainCallback, &GainResult);
    // The gain message carries no values, so the page has to read them from the camera. The fake's
    // gains are set before the message is delivered for that reason.
    rgb.camera.gains[0] = 9, rgb.camera.gains[1] = 8, rgb.camera.gains[2] = 7;
    rgb.rules.OnGainsChanged();
    EXPECT_EQ(rgb.view.positions[kRed], 9);
    EXPECT_EQ(rgb.view.texts[kBlueLabel], L"7");
    rgb.rules.OnTempTint(4200, 1300);  // not this variant's message
    EXPECT_EQ(rgb.view.positions.count(kTemperature), 0u);
}

}  // namespace
}  // namespace vandrel::pages::test
