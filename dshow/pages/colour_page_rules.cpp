/*
 * Keeps the colour page's sliders and labels in step with the camera, for two variants of the
 * dialog. Rgb() chooses between three gain sliders and a temperature and tint pair; the other five
 * sliders are common to both and driven by one table. SetUp sets the ranges and then calls
 * Refresh, which shows the camera's values. User input travels the other way through OnSlider and
 * OnCommand, while OnTempTint and OnGainsChanged bring changed white balance values back into the
 * view.
 */
#include "dshow/pages/colour_page_rules.h"

#include <array>

namespace vandrel::pages {

using namespace colour_ids;

namespace {

constexpr int kDefaultTemperature = 6503;
constexpr int kDefaultTint = 1000;

// The five sliders both variants carry.
struct CommonSlider {
    int slider;
    int label;
    int lowest;
    int highest;
    int defaultValue;
    HRESULT (ICam::*get)(int32_t*);
    HRESULT (ICam::*put)(int32_t);
};

// Columns are slider, label, lowest, highest, default, getter and setter. The member pointers let
// refreshing, moving and resetting share the same code.
constexpr std::array<CommonSlider, 5> kCommonSliders = {{
    {kHue, kHueLabel, -180, 180, 0, &ICam::get_Hue, &ICam::put_Hue},
    {kSaturation, kSaturationLabel, 0, 255, 128, &ICam::get_Saturation, &ICam::put_Saturation},
    {kBrightness, kBrightnessLabel, -128, 128, 0, &ICam::get_Brightness, &ICam::put_Brightness},
    {kContrast, kContrastLabel, -150, 150, 0, &ICam::get_Contrast, &ICam::put_Contrast},
    {kGamma, kGammaLabel, 20, 180, 100, &ICam::get_Gamma, &ICam::put_Gamma},
}};

// Null means the slider is not one of the five. ShowCommon and the contrast and gamma reset
// dereference the result unchecked, so they may only pass sliders from the table.
const CommonSlider* FindCommon(int slider) {
    for (const CommonSlider& row : kCommonSliders)
        if (row.slider == slider) return &row;
    return nullptr;
}

struct GainSlider {
    int slider;
    int label;
};
// In the camera's order: red, green, blue.
constexpr std::array<GainSlider, 3> kGainSliders = {
    {{kRed, kRedLabel}, {kGreen, kGreenLabel}, {kBlue, kBlueLabel}}};

// The result also serves as the index into the camera's gain array, so the table must stay in red,
// green, blue order. It is -1 for a slider that is not a gain.
int GainEntry(int slider) {
    for (size_t i = 0; i < kGainSliders.size(); ++i)
        if (kGainSliders[i].slider == slider) return static_cast<int>(i);
    return -1;
}

}  // namespace

ColourPageRules::ColourPageRules(ICam& camera, PageView& view, int dialogId)
    : camera_(camera), view_(view), dialogId_(dialogId) {}

void ColourPageRules::SetUp() {
    if (Rgb()) {
        for (const GainSlider& gain : kGainSliders) view_.SetRange(gain.slider, -127, 127);
    } else {
        view_.SetRange(kTemperature, 1000, 25000);
        view_.SetRange(kTint, 100, 2500);
    }
    for (const CommonSlider& row : kCommonSliders)
        view_.SetRange(row.slider, row.lowest, row.highest);
    // Comes last, so that the sliders have their ranges before positions are set.
    Refresh();
}

void ColourPageRules::Refresh() {
    if (Rgb()) {
        int32_t gains[3] = {0, 0, 0};
        // A negative result is a failure; the controls then keep what they were showing.
        if (camera_.get_WhiteBalanceGain(gains) >= 0) ShowGains(gains);
    } else {
        int32_t temperature = kDefaultTemperature, tint = kDefaultTint;
        if (camera_.get_TempTint(&temperature, &tint) >= 0) ShowTempTint(temperature, tint);
    }
    for (const CommonSlider& row : kCommonSliders) {
        int32_t value = row.defaultValue;
        if ((camera_.*row.get)(&value) >= 0) ShowCommon(row.slider, value);
    }
}

void ColourPageRules::OnSlider(int slider, int position) {
    // The common sliders are tried first, because they work the same in both variants. What is
    // left depends on Rgb().
    if (const CommonSlider* row = FindCommon(slider)) {
        ShowCommon(slider, position);
        (camera_.*row->put)(position);
        return;
    }
    if (Rgb()) {
        const int entry = GainEntry(slider);
        if (entry < 0) return;
        // Only the label needs updating, as the user has already moved the slider.
        view_.SetText(kGainSliders[entry].label, std::to_wstring(position));
        PutGain(entry, position);
        return;
    }
    if (slider == kTemperature) {
        view_.SetText(kTemperatureLabel, std::to_wstring(position));
        // The camera takes temperature and tint together, so the one that did not move is read
        // from its slider. Moving to 5000 with the tint slider at 1000 writes the pair 5000 and
        // 1000.
        camera_.put_TempTint(position, view_.Position(kTint));
    } else if (slider == kTint) {
        view_.SetText(kTintLabel, std::to_wstring(position));
        camera_.put_TempTint(view_.Position(kTemperature), position);
    }
}

// A gain is written together with the other two as the camera holds them;
// when they cannot be read nothing is written, so that a failed read never
// sets the other gains to zero.
void ColourPageRules::PutGain(int entry, int position) {
    int32_t gains[3] = {0, 0, 0};
    if (camera_.get_WhiteBalanceGain(gains) < 0) return;
    // With gains of 10, 20 and 30, moving green to 5 writes 10, 5 and 30.
    gains[entry] = position;
    camera_.put_WhiteBalanceGain(gains);
}

void ColourPageRules::OnCommand(int control, const OnceCallbacks& once) {
    switch (control) {
        case kOnce:
            // The two variants start different white balance calls with different callbacks.
            // Nothing is shown here; new values reach the page through OnTempTint or
            // OnGainsChanged.
            if (Rgb())
                camera_.AwbInit(once.gains, once.context);
            else
                camera_.AwbOnce(once.tempTint, once.context);
            break;
        case kTempTintDefaults:
            // Temperature and tint have no sliders in the gain variant, so the command is ignored
            // there. The gain defaults below are guarded the opposite way.
            if (Rgb()) break;
            ShowTempTint(kDefaultTemperature, kDefaultTint);
            camera_.put_TempTint(kDefaultTemperature, kDefaultTint);
            break;
        case kGainDefaults: {
            if (!Rgb()) break;
            const int32_t zeros[3] = {0, 0, 0};
            ShowGains(zeros);
            camera_.put_WhiteBalanceGain(zeros);
            break;
        }
        case kHueSaturationBrightnessDefaults:
            for (const CommonSlider& row : kCommonSliders) {
                // Contrast and gamma have a reset of their own. This leaves hue at 0, saturation
                // at 128 and brightness at 0.
                if (row.slider == kContrast || row.slider == kGamma) continue;
                ShowCommon(row.slider, row.defaultValue);
                (camera_.*row.put)(row.defaultValue);
            }
            break;
        case kContrastGammaDefaults:
            // Resets contrast to 0 and gamma to 100, both taken from the table.
            for (const int slider : {kContrast, kGamma}) {
                const CommonSlider& row = *FindCommon(slider);
                ShowCommon(slider, row.defaultValue);
                (camera_.*row.put)(row.defaultValue);
            }
            break;
        default:
            break;
    }
}

void ColourPageRules::OnTempTint(int temperature, int tint) {
    // Dropped in the gain variant, which has no controls for these values.
    if (!Rgb()) ShowTempTint(temperature, tint);
}

void ColourPageRules::OnGainsChanged() {
    if (!Rgb()) return;
    int32_t gains[3] = {0, 0, 0};
    // The notification carries no values, so the gains are read back from the camera.
    if (camera_.get_WhiteBalanceGain(gains) >= 0) ShowGains(gains);
}

void ColourPageRules::ShowTempTint(int temperature, int tint) {
    ShowSliderValue(view_, kTemperature, kTemperatureLabel, temperature);
    ShowSliderValue(view_, kTint, kTintLabel, tint);
}

void ColourPageRules::ShowGains(const int32_t gains[3]) {
    for (size_t i = 0; i < kGainSliders.size(); ++i)
        ShowSliderValue(view_, kGainSliders[i].slider, kGainSliders[i].label, gains[i]);
}

void ColourPageRules::ShowCommon(int slider, int value) {
    const CommonSlider& row = *FindCommon(slider);
    // Gamma's label shows the text made by GammaText, so its position and label are set
    // separately.
    if (slider == kGamma) {
        view_.SetPosition(kGamma, value);
        view_.SetText(kGammaLabel, GammaText(value));
    } else {
        ShowSliderValue(view_, row.slider, row.label, value);
    }
}

}  // namespace vandrel::pages
