/*
 * Expands evenly spaced control points into a palette laid out as a red, a green and a blue table
 * in turn. Both entry points bundle the three channels and call Interpolate, differing only in
 * entry type and count.
 */
#include "isp/tone/colormap_palette.h"

#include <algorithm>

namespace vandrel {
namespace {

// Single precision throughout, as the palettes are defined.
template <typename Entry>
void Interpolate(Entry* out, const float* const channel[3], uint32_t n, uint32_t entries,
                 float scale) {
    if (n == 0 || entries == 0) return;
    // A single control point has no interval and a single entry gives a step of zero, so the
    // divisions below would fail; the first control value fills each table instead.
    if (n == 1 || entries == 1) {
        for (int c = 0; c < 3; ++c) {
            std::fill(out + c * entries, out + (c + 1) * entries,
                      static_cast<Entry>(std::clamp(channel[c][0], 0.0f, 1.0f) * scale));
        }
        return;
    }
    const float step = static_cast<float>(entries - 1) / static_cast<float>(n - 1);
    // k only moves forward as the level rises and stops at n - 2, so v[k + 1] stays inside the
    // control points. With n = 3 and 256 entries the step is 127.5: entry 128 has k = 1 and offset
    // 0.5, and entry 255 reaches the last point at offset 127.5.
    uint32_t k = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const float level = static_cast<float>(i);
        while (k + 1 <= n - 2 && (k + 1) * step <= level) ++k;
        const float offset = level - k * step;
        for (int c = 0; c < 3; ++c) {
            const float* v = channel[c];
            const float value = (v[k] + (v[k + 1] - v[k]) * offset / step) * scale;
            // The clamp bounds the value before the truncating cast, so `scale` itself must fit in
            // Entry.
            out[c * entries + i] = static_cast<Entry>(std::clamp(value, 0.0f, scale));
        }
    }
}

}  // namespace

void ColormapPaletteByte(uint8_t* out, const float* red, const float* green, const float* blue,
                         uint32_t n, float scale) {
    const float* const channel[3] = {red, green, blue};
    Interpolate(out, channel, n, 256, scale);
}

void ColormapPaletteUshort(uint16_t* out, const float* red, const float* green, const float* blue,
                           uint32_t n, uint32_t entries, float scale) {
    const float* const channel[3] = {red, green, blue};
    Interpolate(out, channel, n, entries, scale);
}

}  // namespace vandrel
