#pragma once
// Conversions between white-balance gains (R, G, B; 256 = 1.0) and colour
// temperature (kelvin) with tint (1000 = neutral). Pure functions.
#include <cstdint>

namespace vandrel {

constexpr int32_t kWbNeutralTemp = 6503;
constexpr int32_t kWbNeutralTint = 1000;
constexpr int32_t kWbTempMin = 1000;
constexpr int32_t kWbTempMax = 25000;
constexpr int32_t kWbTintMin = 100;
constexpr int32_t kWbTintMax = 2500;

// Smallest colour component a gain is formed from: keeps the gains of very low
// temperatures (where the blue component falls to zero and below) positive and
// at most 64 times the neutral gain.
constexpr double kWbMinComponent = 1.0 / 64.0;

struct RgbTriple {
    double r;
    double g;
    double b;
};

// Daylight-locus colour of a temperature, scaled so that its largest component
// is 1.0. The blue component is negative for temperatures up to about 1545 K.
RgbTriple TempToRgb(double temperature);

// Always writes three gains; the neutral pair 6503/1000 gives 256, 256, 256.
void TempTint2Gain(int32_t temperature, int32_t tint, int32_t gain[3]);

// Always writes both outputs; true when they lie in the accepted ranges.
// Gains of zero or below (unless all three are equal) give 6503/1000 and false.
bool Gain2TempTint(const int32_t gain[3], int32_t* temperature, int32_t* tint);

}  // namespace vandrel
