/*
 * Looks up slider rows by setting and formats label texts.
 */
#include "twain/panels/colour_panel_rules.h"

#include <cstdio>

namespace vandrel::twain {
namespace {

// The rows must stay in the order of ColourSetting, because its value is the index into this
// table.
constexpr SliderRow kColourSliders[] = {
    {1156, 1160, -180, 180, 0},  // hue
    {1076, 1073, 0, 255, 128},   // saturation
    {1157, 1164, -128, 128, 0},  // brightness
    {1075, 1072, -150, 150, 0},  // contrast
    {1074, 1071, 20, 180, 100},  // gamma
};

}  // namespace

const SliderRow& ColourSlider(ColourSetting setting) {
    return kColourSliders[static_cast<int>(setting)];
}

std::wstring ColourLabel(ColourSetting setting, int32_t value) {
    wchar_t text[32];
    // A gamma of 100 reads 1.00; the other settings show the plain integer.
    if (setting == ColourSetting::kGamma)
        std::swprintf(text, 32, L"%.2f", value / 100.0);
    else
        std::swprintf(text, 32, L"%d", value);
    return text;
}

}  // namespace vandrel::twain
