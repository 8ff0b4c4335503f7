/*
 * Fills in the two missing colours of each interior pixel of a Bayer mosaic from the 5x5 raw
 * samples around it. For a pixel, the terms give eight gradients and per-direction colour values,
 * the gradients choose a set of directions, and the colour differences averaged over that set are
 * added to the pixel's own sample. Border pixels are filled by separate routines before the
 * interior. A row may start with a vector form, and the plain loop then finishes it from the
 * column where that stopped. The public entry points differ in sample type, in whole frame or row
 * band, and in whether the caller names the tier.
 */
#include "isp/demosaic/gradients/demosaic_gradients.h"

#include <cstddef>
#include <cstdlib>

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/bayer_view.h"
#include "isp/demosaic/border_rows.h"
#include "isp/demosaic/gradients/gradients_row.h"
#include "isp/demosaic/gradients/gradients_terms.h"

namespace vandrel {

namespace {

using namespace gradients_terms;

// The raw 5x5 neighbourhood of one pixel, read by offsets from its centre.
template <typename T>
struct Neighbourhood {
    // Points at the centre sample, not at the frame's start, so the centre must lie at least two
    // samples from every edge for offsets of -2 to 2 to stay inside the frame.
    const T* p;
    // Signed, so that a negative dy steps back to the rows above.
    ptrdiff_t w;
    int operator()(int dx, int dy) const { return p[dy * w + dx]; }
};

// The two interpolated channels: centre plus the mean, over the chosen
// directions, of each term's difference to the own term.
void AverageChosen(const int g[kDirections], const int first[kDirections],
                   const int second[kDirections], const int own[kDirections], int centre,
                   int& firstValue, int& secondValue) {
    // At least one bit is set as long as the gradients are not negative, which keeps n above zero
    // in the divisions below.
    const uint32_t chosen = ChooseGradients(g);
    int n = 0, sumFirst = 0, sumSecond = 0, sumOwn = 0;
    for (int d = 0; d < kDirections; ++d) {
        if (((chosen >> d) & 1) == 0) continue;
        ++n;
        sumFirst += first[d];
        sumSecond += second[d];
        sumOwn += own[d];
    }
    // The difference can be negative and the division truncates toward zero: centre 100, sums 310
    // and 320 over 3 directions give 100 + (-10 / 3) = 97. The result may leave the sample range,
    // so the caller clamps it.
    firstValue = centre + (sumFirst - sumOwn) / n;
    secondValue = centre + (sumSecond - sumOwn) / n;
}

template <typename T>
void PlainRow(const BayerView<T>& v, int y, int xBegin) {
    const T* rawRow = v.RawRow(y);
    T* row = v.Row(y);
    const int c = v.channels;
    // Greens alternate along a row, so the first interior green is at column 2 or 3. It is found
    // from column 2 rather than xBegin, so the site pattern holds wherever the plain loop takes
    // over.
    const int firstGreen = v.Site(2, y) == 1 ? 2 : 3;
    const int rowColour = v.Site(firstGreen + 1, y);
    // Red and blue are channels 0 and 2, so subtracting from 2 swaps them.
    const int otherColour = 2 - rowColour;
    int g[kDirections], a[kDirections], b[kDirections], own[kDirections];
    for (int x = xBegin; x <= v.width - 3; ++x) {
        const Neighbourhood<T> r{rawRow + x, v.width};
        const int centre = rawRow[x];
        T* px = row + static_cast<size_t>(x) * c;
        int first, second;
        if (((x - firstGreen) & 1) == 0) {
            // At a green site the first value is the colour found in this row and the second is
            // the other one; at a red or blue site the first value is green.
            GreenSiteTerms(r, g, a, b, own);
            AverageChosen(g, a, b, own, centre, first, second);
            px[1] = static_cast<T>(centre);
            px[rowColour] = static_cast<T>(v.Clamp(first));
            px[otherColour] = static_cast<T>(v.Clamp(second));
        } else {
            ColourSiteTerms(r, g, a, b, own);
            AverageChosen(g, a, b, own, centre, first, second);
            px[rowColour] = static_cast<T>(centre);
            px[1] = static_cast<T>(v.Clamp(first));
            px[otherColour] = static_cast<T>(v.Clamp(second));
        }
    }
}

// Both passes at once: a green site's values depend on raw samples alone (its
// neighbours' own channels hold their raw samples), so it need not wait for the
// red and blue sites.
int VectorRow(const GradientsRow& row, const uint16_t*) {
    // The unnamed pointer argument only selects the overload by sample type; its value is not
    // read.
    return GradientsRowUshortAvx2(row);
}
int VectorRow(const GradientsRow& row, const uint8_t*) {
    return GradientsRowByteAvx2(row);
}

template <typename T>
void DemosaicGradients(SimdTier tier, const BayerView<T>& v, RowRange rows = {}) {
    if (!v.HasInterior()) return;
    // Two rows at the top and bottom are left out because the neighbourhood reaches two rows each
    // way.
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y) {
        int x = 2;
        if (tier == SimdTier::Avx2) {
            const int firstGreen = v.Site(2, y) == 1 ? 2 : 3;
            const GradientsRow row{v.raw,      v.Row(y), v.width,    y,
                                   v.channels, v.max,    firstGreen, v.Site(firstGreen + 1, y)};
            // Returns the first column not yet written. With 16-bit samples and width 21, one
            // block covers columns 2 to 17 and the plain loop does column 18; a narrower row with
            // no full block returns 2.
            x = VectorRow(row, v.raw);
        }
        PlainRow(v, y, x);
    }
}

// The 256-bit form or the plain one; there is no 128-bit form.
SimdTier Tier(bool simdEnabled) {
    return PickSimdTier(simdEnabled, false) == SimdTier::Avx2 ? SimdTier::Avx2 : SimdTier::Plain;
}

template <typename T>
void GradientsRows(bool simdEnabled, uint8_t code, const uint8_t* map, int width, int height,
                   const T* raw, T* out, int depth, int channels, bool upsideDown, int yBegin,
                   int yEnd) {
    const RowRange rows = RowRange{yBegin, yEnd}.Within(height);
    // A frame 4 samples wide or high passes this test: its border rows are still filled, and the
    // interior step then finds nothing to do.
    if (rows.Empty() || width <= 3 || height <= 3) return;
    const BayerView<T> v(code, map, raw, out, width, height, depth, channels, upsideDown);
    FillBorderRows(v, code, map, rows);
    DemosaicGradients(Tier(simdEnabled), v, rows);
}

}  // namespace

uint32_t ChooseGradients(const int32_t gradients[8]) {
    int32_t low = gradients[0], high = gradients[0];
    for (int d = 1; d < kDirections; ++d) {
        if (gradients[d] < low) low = gradients[d];
        if (gradients[d] > high) high = gradients[d];
    }
    // Gradients from 4 to 21 give 4 + 10 = 14, so a direction at 14 is chosen and one at 15 is
    // not. In a flat area all are 0 and all eight directions are chosen.
    const int32_t threshold = low + high / 2;
    uint32_t chosen = 0;
    for (int d = 0; d < kDirections; ++d) {
        if (gradients[d] <= threshold) chosen |= 1u << d;
    }
    return chosen;
}

void DemosaicGradientsUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                                 int height, const uint16_t* raw, uint16_t* out, int depth,
                                 int channels, bool upsideDown) {
    // Runs before the interior step, which then writes the final values of the interior pixels.
    InterpolateBayerUshort(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicGradients(tier, BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth,
                                                channels, upsideDown));
}

void DemosaicGradientsByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                               int height, const uint8_t* raw, uint8_t* out, int depth,
                               int channels, bool upsideDown) {
    InterpolateBayerByte(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicGradients(tier, BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth,
                                               channels, upsideDown));
}

// Takes its border pixels from the row-wise fill instead of the whole-frame one, so a band writes
// no rows outside its own range.
void DemosaicGradientsUshortRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                                 const uint16_t* raw, uint16_t* out, int depth, int channels,
                                 bool upsideDown, bool simdEnabled, int yBegin, int yEnd) {
    GradientsRows(simdEnabled, code, channelMap, width, height, raw, out, depth, channels,
                  upsideDown, yBegin, yEnd);
}

void DemosaicGradientsByteRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                               const uint8_t* raw, uint8_t* out, int depth, int channels,
                               bool upsideDown, bool simdEnabled, int yBegin, int yEnd) {
    GradientsRows(simdEnabled, code, channelMap, width, height, raw, out, depth, channels,
                  upsideDown, yBegin, yEnd);
}

void DemosaicGradientsUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown, bool simdEnabled) {
    DemosaicGradientsUshortTier(Tier(simdEnabled), code, channelMap, width, height, raw, out, depth,
                                channels, upsideDown);
}

void DemosaicGradientsByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown, bool simdEnabled) {
    DemosaicGradientsByteTier(Tier(simdEnabled), code, channelMap, width, height, raw, out, depth,
                              channels, upsideDown);
}

}  // namespace vandrel
