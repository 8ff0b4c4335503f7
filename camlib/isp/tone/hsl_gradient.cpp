/*
 * Builds colour gradients by stepping linearly through hue, saturation and lightness. HslFromRgb
 * converts both end colours, Gradient advances from one to the other, and HueChannel turns each
 * step back into red, green and blue. The public forms differ in entry type, count and scale, and
 * the output holds three tables one after another.
 */
#include "isp/tone/hsl_gradient.h"

#include <algorithm>
#include <cmath>

namespace vandrel {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// Over the hue circle a channel climbs from p to q in the first 60 degrees, holds q until 180,
// falls back to p by 240 and stays there. Callers pass a hue of 0..360 shifted by at most 120, so
// a single wrap is enough.
double HueChannel(double p, double q, double t) {
    if (t > 360) t -= 360;
    if (t < 0) t += 360;
    if (t < 60) return p + (q - p) * t / 60;
    if (t < 180) return q;
    if (t < 240) return p + (q - p) * (240 - t) / 60;
    return p;
}

template <typename Entry>
void Gradient(Entry* out, uint32_t entries, double scale, const double* start, const double* end) {
    if (entries < 2) return;
    double from[3];
    double to[3];
    HslFromRgb(from, start);
    HslFromRgb(to, end);
    double h = from[0];
    double s = from[1];
    double l = from[2];
    // Hue moves numerically, not by the shorter way round. Pure red converts to 360 and blue to
    // 240, so that gradient runs down through magenta at 300.
    const double dH = (to[0] - h) / (entries - 1);
    const double dS = (to[1] - s) / (entries - 1);
    const double dL = (to[2] - l) / (entries - 1);
    for (uint32_t i = 0; i < entries; ++i) {
        double rgb[3];
        if (std::fabs(s) <= kEpsilon) {
            rgb[0] = rgb[1] = rgb[2] = l;
        } else {
            // q is the largest and p the smallest channel value, with their mean at l: l = 0.5 and
            // s = 1 give q = 1 and p = 0.
            const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
            const double p = 2 * l - q;
            rgb[0] = HueChannel(p, q, h + 120);
            rgb[1] = HueChannel(p, q, h);
            rgb[2] = HueChannel(p, q, h - 120);
        }
        for (int c = 0; c < 3; ++c) {
            const double v = std::clamp(rgb[c], 0.0, 1.0) * scale;
            out[c * entries + i] = static_cast<Entry>(std::min(v, scale));
        }
        // Stepping after the write makes entry 0 the start colour; the clamps stop accumulated
        // rounding from leaving the valid ranges.
        h = std::clamp(h + dH, 0.0, 360.0);
        s = std::clamp(s + dS, 0.0, 1.0);
        l = std::clamp(l + dL, 0.0, 1.0);
    }
}

}  // namespace

void HslFromRgb(double* out, const double* rgb) {
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    const double d = mx - mn;
    out[2] = l;
    if (std::fabs(d) <= kEpsilon) {
        out[0] = 0;
        out[1] = 0;
        return;
    }
    out[1] = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double rc = (mx - r) / d;
    const double gc = (mx - g) / d;
    const double bc = (mx - b) / d;
    double h = 0;
    // When two channels share the maximum, the later test overwrites the earlier one with the same
    // angle. Yellow gives 420 from red, which would wrap to 60, and 60 from green.
    if (std::fabs(r - mx) <= kEpsilon) h = (6 + bc - gc) * 60;
    if (std::fabs(g - mx) <= kEpsilon) h = (2 + rc - bc) * 60;
    if (std::fabs(b - mx) <= kEpsilon) h = (4 + gc - rc) * 60;
    if (h > 360) h -= 360;
    out[0] = h;
}

void HslInterpolate(uint8_t* out, const double* start, const double* end) {
    Gradient(out, 256, 255.0, start, end);
}

void HslInterpolateUshort(uint16_t* out, uint32_t entries, const double* start, const double* end) {
    Gradient(out, entries, static_cast<double>(entries) - 1, start, end);
}

}  // namespace vandrel
