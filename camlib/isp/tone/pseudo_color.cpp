/*
 * Turns palette settings into lookup tables. The settings are first classed as a gradient, a
 * built-in colour map or nothing, and the 8-bit tables are filled from that choice. The 16-bit
 * update repeats this and then fills a second set sized by the bit depth. Both entry points write
 * the active flag, which tells a reader whether the last update gave usable tables.
 */
#include "isp/tone/pseudo_color.h"

#include "isp/tone/colormap_data.h"
#include "isp/tone/colormap_palette.h"
#include "isp/tone/hsl_gradient.h"

namespace vandrel {
namespace {

bool ColorGiven(int32_t colour) {
    return (static_cast<uint32_t>(colour) & kPseudoColorGiven) != 0;
}

// Bit 31 lies outside the three masks, so the marker never reaches a channel: 0x800000FF gives
// 1.0, 0.0, 0.0.
void ToRgb(int32_t colour, double* rgb) {
    const uint32_t c = static_cast<uint32_t>(colour);
    rgb[0] = (c & 0xFF) / 255.0;
    rgb[1] = ((c >> 8) & 0xFF) / 255.0;
    rgb[2] = ((c >> 16) & 0xFF) / 255.0;
}

enum class Source { kNone, kGradient, kColormap };

Source PaletteSource(const PseudoColorSettings& s) {
    if (s.channels <= 1) return Source::kNone;
    if (s.pseudoIndex == -1) {
        // A gradient needs both ends; with only one colour given there is no palette.
        return ColorGiven(s.pseudoStart) && ColorGiven(s.pseudoEnd) ? Source::kGradient
                                                                    : Source::kNone;
    }
    if (BuiltinColormap(s.pseudoIndex)) return Source::kColormap;
    return Source::kNone;
}

// Returns false (palettes inactive) when there is nothing to build.
bool BuildPalette8(const PseudoColorSettings& s, Source source, PseudoPalettes& out) {
    if (source == Source::kGradient) {
        double start[3];
        double end[3];
        ToRgb(s.pseudoStart, start);
        ToRgb(s.pseudoEnd, end);
        HslInterpolate(out.palette8.data(), start, end);
        return true;
    }
    if (source == Source::kColormap) {
        const ColormapDefinition* map = BuiltinColormap(s.pseudoIndex);
        ColormapPaletteByte(out.palette8.data(), map->red, map->green, map->blue, map->count,
                            255.0f);
        return true;
    }
    return false;
}

}  // namespace

void UpdatePseudoColorByte(const PseudoColorSettings& s, PseudoPalettes& out) {
    out.active = BuildPalette8(s, PaletteSource(s), out);
}

void UpdatePseudoColorUshort(const PseudoColorSettings& s, PseudoPalettes& out) {
    const Source source = PaletteSource(s);
    // Cleared first, so a depth outside 8..16 leaves the palettes inactive even though palette8
    // has already been rewritten.
    out.active = false;
    if (!BuildPalette8(s, source, out)) return;
    if (s.bitDepth < 8 || s.bitDepth > 16) return;
    const uint32_t entries = 1u << s.bitDepth;
    // Depth 12 gives 4096 entries per table and 12288 in all. entries16 has to change together
    // with this size, because Green16 and Blue16 use it as their offset.
    out.palette16.assign(3 * static_cast<size_t>(entries), 0);
    out.entries16 = entries;
    if (source == Source::kGradient) {
        double start[3];
        double end[3];
        ToRgb(s.pseudoStart, start);
        ToRgb(s.pseudoEnd, end);
        HslInterpolateUshort(out.palette16.data(), entries, start, end);
    } else {
        const ColormapDefinition* map = BuiltinColormap(s.pseudoIndex);
        ColormapPaletteUshort(out.palette16.data(), map->red, map->green, map->blue, map->count,
                              entries, static_cast<float>(entries - 1));
    }
    out.active = true;
}

}  // namespace vandrel
