#pragma once
// The colour and white-balance panels' sliders as data: each slider's
// control, label, range and default, and how its label shows the value.
#include <cstdint>
#include <string>

namespace vandrel::twain {

enum class ColourSetting { kHue, kSaturation, kBrightness, kContrast, kGamma };

struct SliderRow {
    int slider;
    int label;
    int32_t min;
    int32_t max;
    int32_t byDefault;
};

// The colour panel's five sliders; hue, saturation and brightness work only
// on a colour camera.
const SliderRow& ColourSlider(ColourSetting setting);
constexpr bool NeedsColour(ColourSetting setting) {
    return setting == ColourSetting::kHue || setting == ColourSetting::kSaturation ||
           setting == ColourSetting::kBrightness;
}
// The label: the value, gamma as "%.2f" of value / 100.
std::wstring ColourLabel(ColourSetting setting, int32_t value);

// The white-balance panels: red, green, blue gains, and temperature and tint.
constexpr SliderRow kGainSliders[] = {
    {1079, 1080, -127, 127, 0}, {1077, 1078, -127, 127, 0}, {1081, 1082, -127, 127, 0}};
constexpr SliderRow kTemperatureSlider{1062, 1065, 1000, 25000, 6503};
constexpr SliderRow kTintSlider{1066, 1068, 100, 2500, 1000};

}  // namespace vandrel::twain
