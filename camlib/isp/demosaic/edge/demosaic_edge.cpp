#include "isp/demosaic/edge/demosaic_edge.h"

#include <cstddef>
#include <cstdlib>

#include "base/simd_switches.h"
#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/bayer_view.h"
#include "isp/demosaic/border_rows.h"
#include "isp/demosaic/edge/edge_frame.h"

namespace vandrel {

namespace {

// Pass 1 on one interior row: green where the row lacks it, from the direction
// (north, east, west, south; the first on a tie) whose gradient is smallest.
template <typename T>
void GreenRow(const BayerView<T>& v, int y) {
    const T* r = v.RawRow(y);
    const ptrdiff_t w = v.width;
    T* row = v.Row(y);
    const int c = v.channels;
    // Green sits on every other column; start at the first non-green one.
    const int first = v.Site(2, y) == 1 ? 3 : 2;
    const int own = v.Site(first, y);
    for (int x = 2; x <= v.width - 3; ++x) {
        if (((x - first) & 1) != 0) {
            row[x * c + 1] = r[x];
            continue;
        }
        const int centre = r[x];
        const int up1 = r[x - w], down1 = r[x + w], up2 = r[x - 2 * w], down2 = r[x + 2 * w];
        const int left1 = r[x - 1], right1 = r[x + 1], left2 = r[x - 2], right2 = r[x + 2];
        const int vertical = std::abs(up1 - down1);
        const int horizontal = std::abs(left1 - right1);
        int best = vertical + 2 * std::abs(up2 - centre);
        int estimate = centre + 3 * up1 + down1 - up2;
        const int east = horizontal + 2 * std::abs(right2 - centre);
        if (east < best) {
            best = east;
            estimate = centre + 3 * right1 + left1 - right2;
        }
        const int west = horizontal + 2 * std::abs(left2 - centre);
        if (west < best) {
            best = west;
            estimate = centre + 3 * left1 + right1 - left2;
        }
        const int south = vertical + 2 * std::abs(down2 - centre);
        if (south < best) estimate = centre + 3 * down1 + up1 - down2;
        T* px = row + static_cast<size_t>(x) * c;
        px[1] = static_cast<T>(v.Clamp(estimate / 4));
        px[own] = static_cast<T>(centre);
    }
}

// Passes 2 and 3 on one interior row. Both read only raw samples (each site's
// own channel holds its raw sample everywhere) and the greens of pass 1 or of the
// border fill, so a row can follow as soon as the green rows around it exist.
template <typename T>
void ColourRow(const BayerView<T>& v, int y) {
    const T* r = v.RawRow(y);
    const ptrdiff_t w = v.width;
    const int c = v.channels;
    T* row = v.Row(y);
    const T* above = v.Row(y - 1);
    const T* below = v.Row(y + 1);
    auto green = [c](const T* line, int x) -> int {
        return line[static_cast<ptrdiff_t>(x) * c + 1];
    };
    const int firstGreen = v.Site(2, y) == 1 ? 2 : 3;
    // Channel of the colour sampled by this row's non-green sites, and the other one.
    const int rowColour = v.Site(firstGreen + 1, y);
    const int otherColour = 2 - rowColour;
    for (int x = 2; x <= v.width - 3; ++x) {
        T* px = row + static_cast<size_t>(x) * c;
        const int g = px[1];
        if (((x - firstGreen) & 1) == 0) {
            px[rowColour] = static_cast<T>(v.Clamp(
                InterpolateEdge(green(row, x - 1), g, green(row, x + 1), r[x - 1], r[x + 1])));
            px[otherColour] = static_cast<T>(
                v.Clamp(InterpolateEdge(green(above, x), g, green(below, x), r[x - w], r[x + w])));
            continue;
        }
        const int centre = r[x];
        const int upRight = r[x + 1 - w], downLeft = r[x - 1 + w];
        const int upLeft = r[x - 1 - w], downRight = r[x + 1 + w];
        const int gUpRight = green(above, x + 1), gDownLeft = green(below, x - 1);
        const int gUpLeft = green(above, x - 1), gDownRight = green(below, x + 1);
        const int antiDiagonal =
            std::abs(upRight - downLeft) + std::abs(r[x + 2 - 2 * w] - centre) +
            std::abs(centre - r[x - 2 + 2 * w]) + std::abs(gUpRight - g) + std::abs(g - gDownLeft);
        const int diagonal = std::abs(upLeft - downRight) + std::abs(r[x - 2 - 2 * w] - centre) +
                             std::abs(centre - r[x + 2 + 2 * w]) + std::abs(gUpLeft - g) +
                             std::abs(g - gDownRight);
        const int value = antiDiagonal > diagonal
                              ? InterpolateEdge(gUpLeft, g, gDownRight, upLeft, downRight)
                              : InterpolateEdge(gUpRight, g, gDownLeft, upRight, downLeft);
        px[otherColour] = static_cast<T>(v.Clamp(value));
    }
}

template <typename T>
void DemosaicEdge(const BayerView<T>& v) {
    if (!v.HasInterior()) return;
    // Green of row y + 1 is ready before the colours of row y need it.
    GreenRow(v, 2);
    for (int y = 2; y <= v.height - 3; ++y) {
        if (y + 1 <= v.height - 3) GreenRow(v, y + 1);
        ColourRow(v, y);
    }
}

}  // namespace

int32_t InterpolateEdge(int32_t g0, int32_t g1, int32_t g2, int32_t c0, int32_t c2) {
    const int64_t a = g0, b = g1, d = g2;
    if ((b <= a && b <= d) || (b >= a && b >= d)) {
        return static_cast<int32_t>((2 * b - a - d) / 4 + (int64_t{c0} + c2) / 2);
    }
    return static_cast<int32_t>(c0 + (int64_t{c2} - c0) * (b - a) / (d - a));
}

namespace {

// The vector forms: 16-bit lanes where every term fits them (bytes, samples of
// up to 12 bits), 512 bits wide where the processor has AVX-512, else 256.
void VectorInterior(const EdgeFrame& f, const uint16_t*) {
    if (f.max > 4095) {
        DemosaicEdgeInteriorUshortAvx2(f);
    } else if (g_simdAvx512Vbmi) {
        DemosaicEdgeInteriorUshort12Avx512(f);
    } else {
        DemosaicEdgeInteriorUshort12Avx2(f);
    }
}
void VectorInterior(const EdgeFrame& f, const uint8_t*) {
    if (g_simdAvx512Vbmi) {
        DemosaicEdgeInteriorByteAvx512(f);
    } else {
        DemosaicEdgeInteriorByteAvx2(f);
    }
}

// The interior rows `rows` with image row originY at originRow.
template <typename T>
void VectorRows(const BayerView<T>& v, T* originRow, ptrdiff_t rowStep, int originY,
                RowRange rows) {
    EdgeFrame f{v.raw,      originRow, rowStep,
                originY,    v.width,   v.height,
                v.channels, v.max,     {v.map[0], v.map[1], v.map[2], v.map[3]},
                rows.begin, rows.end};
    VectorInterior(f, v.raw);
}

template <typename T>
void DemosaicEdgeTier(SimdTier tier, const BayerView<T>& v) {
    if (tier != SimdTier::Avx2) {
        DemosaicEdge(v);
        return;
    }
    if (!v.HasInterior()) return;
    VectorRows(v, v.Row(0), v.RowStep(), 0, RowRange{});
}

// The 256-bit (or 512-bit) form or the plain one; there is no 128-bit form.
SimdTier Tier(bool simdEnabled) {
    return PickSimdTier(simdEnabled, false) == SimdTier::Avx2 ? SimdTier::Avx2 : SimdTier::Plain;
}

// The plain form in two phases: phase 0 the ring's part of the band and the
// greens of its interior rows (from raw samples alone), phase 1 the rest of
// the interior rows, reading greens of the rows next to the band. The vector
// forms read only raw samples: phase 0 does the band whole.
template <typename T>
void EdgePhase(SimdTier tier, uint8_t code, const uint8_t* channelMap, const BayerView<T>& v,
               int phase, RowRange band) {
    const RowRange rows = band.Within(v.height);
    if (rows.Empty() || v.width <= 3 || v.height <= 3) return;
    const int first = rows.First(2), last = rows.Last(v.height - 3);
    if (tier == SimdTier::Avx2) {
        if (phase != 0) return;
        FillBorderRows(v, code, channelMap, rows);
        if (v.HasInterior()) VectorRows(v, v.Row(rows.begin), v.RowStep(), rows.begin, rows);
        return;
    }
    if (phase == 0) {
        FillBorderRows(v, code, channelMap, rows);
        if (!v.HasInterior()) return;
        for (int y = first; y <= last; ++y) GreenRow(v, y);
        return;
    }
    if (!v.HasInterior()) return;
    for (int y = first; y <= last; ++y) ColourRow(v, y);
}

// A band of rows whole, into any rows: the vector forms only.
template <typename T>
void EdgeBand(const BayerView<T>& v, uint8_t code, const uint8_t* channelMap, T* rowBase,
              ptrdiff_t rowStep, RowRange band) {
    const RowRange rows = band.Within(v.height);
    if (rows.Empty() || v.width <= 3 || v.height <= 3) return;
    if constexpr (sizeof(T) == 2) {
        InterpolateBayerRowsUshort(code, channelMap, v.raw, rowBase, rowStep, v.width, v.height,
                                   v.depth, v.channels, rows.begin, rows.end);
    } else {
        InterpolateBayerRowsByte(code, channelMap, v.raw, rowBase, rowStep, v.width, v.height,
                                 v.depth, v.channels, rows.begin, rows.end);
    }
    if (v.HasInterior()) VectorRows(v, rowBase, rowStep, rows.begin, rows);
}

}  // namespace

void DemosaicEdgeUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                            int height, const uint16_t* raw, uint16_t* out, int depth, int channels,
                            bool upsideDown) {
    InterpolateBayerUshort(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicEdgeTier(tier, BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth,
                                               channels, upsideDown));
}

void DemosaicEdgeByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                          int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                          bool upsideDown) {
    InterpolateBayerByte(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicEdgeTier(tier, BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth,
                                              channels, upsideDown));
}

void DemosaicEdgeUshortPhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd) {
    EdgePhase(
        Tier(simdEnabled), code, channelMap,
        BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        phase, RowRange{yBegin, yEnd});
}

void DemosaicEdgeBytePhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd) {
    EdgePhase(
        Tier(simdEnabled), code, channelMap,
        BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        phase, RowRange{yBegin, yEnd});
}

int DemosaicEdgePhases(bool simdEnabled) {
    return Tier(simdEnabled) == SimdTier::Avx2 ? 1 : kEdgePhases;
}

void DemosaicEdgeUshortRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                            const uint16_t* raw, uint16_t* rowBase, ptrdiff_t rowStep, int depth,
                            int channels, int yBegin, int yEnd) {
    if (Tier(true) != SimdTier::Avx2) return;
    EdgeBand(
        BayerView<uint16_t>(code, channelMap, raw, rowBase, width, height, depth, channels, true),
        code, channelMap, rowBase, rowStep, RowRange{yBegin, yEnd});
}

void DemosaicEdgeByteRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                          const uint8_t* raw, uint8_t* rowBase, ptrdiff_t rowStep, int depth,
                          int channels, int yBegin, int yEnd) {
    if (Tier(true) != SimdTier::Avx2) return;
    EdgeBand(
        BayerView<uint8_t>(code, channelMap, raw, rowBase, width, height, depth, channels, true),
        code, channelMap, rowBase, rowStep, RowRange{yBegin, yEnd});
}

void DemosaicEdgeUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                        const uint16_t* raw, uint16_t* out, int depth, int channels,
                        bool upsideDown, bool simdEnabled) {
    DemosaicEdgeUshortTier(Tier(simdEnabled), code, channelMap, width, height, raw, out, depth,
                           channels, upsideDown);
}

void DemosaicEdgeByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                      const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                      bool simdEnabled) {
    DemosaicEdgeByteTier(Tier(simdEnabled), code, channelMap, width, height, raw, out, depth,
                         channels, upsideDown);
}

}  // namespace vandrel
