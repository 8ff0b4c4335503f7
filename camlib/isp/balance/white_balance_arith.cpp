/*
 * Converts a colour temperature with tint to channel gains and back. The forward way places the
 * temperature on a daylight curve, turns that chromaticity into RGB and takes reciprocals, because
 * a channel that is weak in the light needs a large gain. The reverse way bisects over the same
 * TempToRgb, so a change to the curve moves both directions together.
 */
#include "isp/balance/white_balance_arith.h"

#include <algorithm>

#include "isp/checked_truncate.h"

namespace vandrel {

namespace {

double DaylightX(double t) {
    const double t2 = t * t;
    const double t3 = t * t2;
    if (t <= 4000.0) return 2.7475e8 / t3 - 985980.0 / t2 + 1174.44 / t + 0.145986;
    if (t <= 7000.0) return -4.607e9 / t3 + 2967800.0 / t2 + 99.11 / t + 0.244063;
    // Also reached by NaN, since both comparisons above fail.
    return -2.0064e9 / t3 + 1901800.0 / t2 + 247.48 / t + 0.23704;
}

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

RgbTriple TempToRgb(double temperature) {
    const double x = DaylightX(temperature);
    const double y = -3.0 * x * x + 2.87 * x - 0.275;
    const double bigX = x / y;
    const double bigZ = (1.0 - x - y) / y;
    const double r = 3.24071 * bigX - 1.53726 - 0.498571 * bigZ;
    const double g = -0.969258 * bigX + 1.87599 + 0.0415557 * bigZ;
    const double b = 0.0556352 * bigX - 0.203996 + 1.05707 * bigZ;
    const double m = std::max(std::max(0.0, r), std::max(g, b));
    return {r / m, g / m, b / m};
}

void TempTint2Gain(int32_t temperature, int32_t tint, int32_t gain[3]) {
    // The curve need not give exactly 256 for this pair, so it is answered directly; Gain2TempTint
    // maps equal gains back to it.
    if (temperature == kWbNeutralTemp && tint == kWbNeutralTint) {
        gain[0] = gain[1] = gain[2] = 256;
        return;
    }
    const int32_t t = ClampInt(temperature, kWbTempMin, kWbTempMax);
    const int32_t n = ClampInt(tint, kWbTintMin, kWbTintMax);
    const RgbTriple c = TempToRgb(t);
    // A component at or below zero would give a negative or unbounded gain.
    const double r = std::max(c.r, kWbMinComponent);
    const double g = std::max(c.g, kWbMinComponent);
    const double b = std::max(c.b, kWbMinComponent);
    gain[0] = TruncateSaturated(256.0 / r);
    // Tint scales green alone: with g at 1.0, tint 2000 gives 256 / (1.0 / 2) = 512, twice the
    // neutral gain.
    gain[1] = TruncateSaturated(256.0 / (g / (n * 0.001)));
    gain[2] = TruncateSaturated(256.0 / b);
}

bool Gain2TempTint(const int32_t gain[3], int32_t* temperature, int32_t* tint) {
    if (gain[0] == gain[1] && gain[1] == gain[2]) {
        *temperature = kWbNeutralTemp;
        *tint = kWbNeutralTint;
        return true;
    }
    if (gain[0] <= 0 || gain[1] <= 0 || gain[2] <= 0) {
        *temperature = kWbNeutralTemp;
        *tint = kWbNeutralTint;
        return false;
    }
    double ir = 256.0 / gain[0];
    double ig = 256.0 / gain[1];
    double ib = 256.0 / gain[2];
    const double s = std::min(std::min(ir, ig), ib);
    ir /= s;
    ig /= s;
    ib /= s;
    const double q = ib / ir;

    double lo = kWbTempMin;
    double hi = kWbTempMax;
    double t = 13000.0;
    RgbTriple c{};
    // The search relies on blue over red rising with temperature. It halves the 24000 K bracket
    // until it is at most 10 K wide, which takes 12 probes and leaves about 5.9 K.
    do {
        c = TempToRgb(t);
        if (q < c.b / c.r)
            hi = t;
        else
            lo = t;
        t = (lo + hi) * 0.5;
    } while (hi - lo > 10.0);

    *temperature = TruncateSaturated(t);
    *tint = TruncateSaturated((c.g / c.r) / (ig / ir) * 1000.0);
    // The bisection stays inside the temperature range, so it is the tint that can fail here.
    return *temperature >= kWbTempMin && *temperature <= kWbTempMax && *tint >= kWbTintMin &&
           *tint <= kWbTintMax;
}

}  // namespace vandrel
