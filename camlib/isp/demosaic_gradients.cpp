/*
 * Demosaics by variable number of gradients: each interior pixel measures how much the raw samples
 * change in eight directions and interpolates only along the calm ones. GradientsRow asks
 * GreenSiteTerms or ColourSiteTerms for the gradients and the colour estimates per direction, and
 * AverageChosen turns those into the two missing channels with the mask from ChooseGradients. The
 * entry points run the border-fill routine first, then overwrite the pixels that have a full 5x5
 * neighbourhood.
 */
#include "isp/demosaic_gradients.h"

#include <cstddef>
#include <cstdlib>

#include "isp/bayer_border_fill.h"
#include "isp/bayer_view.h"

namespace vandrel {

namespace {

// The order sets the bit numbers in the mask from ChooseGradients and the index of every
// per-direction array. North is the previous raw row, whichever way up the output is.
enum Direction { kN, kE, kW, kS, kNE, kSE, kNW, kSW, kDirections };

// The raw 5x5 neighbourhood of one pixel, read by offsets from its centre.
template <typename T>
struct Neighbourhood {
    const T* p;
    // Signed, so that a negative dy steps back. Offsets reach two samples each way, so the centre
    // must lie at least two from every edge.
    ptrdiff_t w;
    int operator()(int dx, int dy) const { return p[dy * w + dx]; }
};

inline int Full(int a, int b) {
    return std::abs(a - b);
}
// The shift drops the odd unit: samples 7 and 4 give 1.
inline int Half(int a, int b) {
    return std::abs(a - b) >> 1;
}

// The gradients N, E, W and S, the same at every site.
template <typename T>
void StraightGradients(const Neighbourhood<T>& r, int g[kDirections]) {
    const int c = r(0, 0);
    // Every pair compared here lies two samples apart in a line, so both have the same colour.
    // Each gradient adds up two full and four half differences, a total weight of four. The
    // diagonal gradients of both site kinds keep that weight, without which one threshold could
    // not judge all eight.
    const int vertical = Full(r(0, -1), r(0, 1));
    const int horizontal = Full(r(-1, 0), r(1, 0));
    g[kN] = vertical + Full(r(0, -2), c) + Half(r(-1, -2), r(-1, 0)) + Half(r(1, -2), r(1, 0)) +
            Half(r(-1, -1), r(-1, 1)) + Half(r(1, -1), r(1, 1));
    g[kE] = horizontal + Full(r(2, 0), c) + Half(r(-1, -1), r(1, -1)) + Half(r(0, -1), r(2, -1)) +
            Half(r(-1, 1), r(1, 1)) + Half(r(0, 1), r(2, 1));
    g[kW] = horizontal + Full(r(-2, 0), c) + Half(r(-2, -1), r(0, -1)) + Half(r(-1, -1), r(1, -1)) +
            Half(r(-2, 1), r(0, 1)) + Half(r(-1, 1), r(1, 1));
    g[kS] = vertical + Full(r(0, 2), c) + Half(r(-1, -1), r(-1, 1)) + Half(r(1, -1), r(1, 1)) +
            Half(r(-1, 0), r(-1, 2)) + Half(r(1, 0), r(1, 2));
}

// A red or blue site: gradients, then per direction the green, other-colour and
// own terms.
template <typename T>
void ColourSiteTerms(const Neighbourhood<T>& r, int g[kDirections], int green[kDirections],
                     int other[kDirections], int own[kDirections]) {
    const int c = r(0, 0);
    StraightGradients(r, g);
    // Greens on a diagonal are one step apart, so these half terms compare direct diagonal
    // neighbours. The full terms compare the other colour across the centre, and the centre's own
    // colour two steps out.
    g[kNE] = Full(r(1, -1), r(-1, 1)) + Full(r(2, -2), c) + Half(r(1, -2), r(0, -1)) +
             Half(r(0, -1), r(-1, 0)) + Half(r(2, -1), r(1, 0)) + Half(r(1, 0), r(0, 1));
    g[kSE] = Full(r(-1, -1), r(1, 1)) + Full(r(2, 2), c) + Half(r(0, -1), r(1, 0)) +
             Half(r(-1, 0), r(0, 1)) + Half(r(1, 0), r(2, 1)) + Half(r(0, 1), r(1, 2));
    g[kNW] = Full(r(-1, -1), r(1, 1)) + Full(r(-2, -2), c) + Half(r(-1, -2), r(0, -1)) +
             Half(r(-2, -1), r(-1, 0)) + Half(r(0, -1), r(1, 0)) + Half(r(-1, 0), r(0, 1));
    g[kSW] = Full(r(1, -1), r(-1, 1)) + Full(r(-2, 2), c) + Half(r(0, -1), r(-1, 0)) +
             Half(r(-1, 0), r(-2, 1)) + Half(r(1, 0), r(0, 1)) + Half(r(0, 1), r(-1, 2));

    // For one direction, the green, other and own terms all estimate the same spot, the next site
    // that way. For NE that is (1, -1): the four greens around it, the other colour's sample on
    // it, and the mean of the centre and (2, -2). Their differences are therefore colour
    // differences at one place.
    green[kN] = r(0, -1);
    green[kE] = r(1, 0);
    green[kW] = r(-1, 0);
    green[kS] = r(0, 1);
    green[kNE] = (r(1, -2) + r(0, -1) + r(2, -1) + r(1, 0)) >> 2;
    green[kSE] = (r(1, 0) + r(0, 1) + r(2, 1) + r(1, 2)) >> 2;
    green[kNW] = (r(-1, -2) + r(-2, -1) + r(0, -1) + r(-1, 0)) >> 2;
    green[kSW] = (r(-1, 0) + r(-2, 1) + r(0, 1) + r(-1, 2)) >> 2;

    other[kN] = (r(-1, -1) + r(1, -1)) >> 1;
    other[kE] = (r(1, -1) + r(1, 1)) >> 1;
    other[kW] = (r(-1, -1) + r(-1, 1)) >> 1;
    other[kS] = (r(-1, 1) + r(1, 1)) >> 1;
    other[kNE] = r(1, -1);
    other[kSE] = r(1, 1);
    other[kNW] = r(-1, -1);
    other[kSW] = r(-1, 1);

    own[kN] = (c + r(0, -2)) >> 1;
    own[kE] = (c + r(2, 0)) >> 1;
    own[kW] = (c + r(-2, 0)) >> 1;
    own[kS] = (c + r(0, 2)) >> 1;
    own[kNE] = (c + r(2, -2)) >> 1;
    own[kSE] = (c + r(2, 2)) >> 1;
    own[kNW] = (c + r(-2, -2)) >> 1;
    own[kSW] = (c + r(-2, 2)) >> 1;
}

// A green site: gradients, then per direction the terms of the horizontal
// neighbours' colour, the vertical neighbours' colour and green.
template <typename T>
void GreenSiteTerms(const Neighbourhood<T>& r, int g[kDirections], int horizontal[kDirections],
                    int vertical[kDirections], int own[kDirections]) {
    const int c = r(0, 0);
    StraightGradients(r, g);
    // Here four same-colour pairs lie along each diagonal, so four full differences make up the
    // weight of four.
    g[kNE] = Full(r(1, -2), r(-1, 0)) + Full(r(1, -1), r(-1, 1)) + Full(r(2, -1), r(0, 1)) +
             Full(r(2, -2), c);
    g[kSE] = Full(r(-1, -1), r(1, 1)) + Full(r(0, -1), r(2, 1)) + Full(r(-1, 0), r(1, 2)) +
             Full(r(2, 2), c);
    g[kNW] = Full(r(-1, -2), r(1, 0)) + Full(r(-2, -1), r(0, 1)) + Full(r(-1, -1), r(1, 1)) +
             Full(r(-2, -2), c);
    g[kSW] = Full(r(0, -1), r(-2, 1)) + Full(r(1, -1), r(-1, 1)) + Full(r(1, 0), r(-1, 2)) +
             Full(r(-2, 2), c);

    // Terms again meet at the next site in each direction. For N, at (0, -1), the horizontal
    // colour is the mean of four samples around it, the vertical colour is read directly, and
    // green is the mean of the centre and (0, -2).
    horizontal[kN] = (r(-1, -2) + r(1, -2) + r(-1, 0) + r(1, 0)) >> 2;
    horizontal[kE] = r(1, 0);
    horizontal[kW] = r(-1, 0);
    horizontal[kS] = (r(-1, 0) + r(1, 0) + r(-1, 2) + r(1, 2)) >> 2;
    horizontal[kNE] = (r(1, -2) + r(1, 0)) >> 1;
    horizontal[kSE] = (r(1, 0) + r(1, 2)) >> 1;
    horizontal[kNW] = (r(-1, -2) + r(-1, 0)) >> 1;
    horizontal[kSW] = (r(-1, 0) + r(-1, 2)) >> 1;

    vertical[kN] = r(0, -1);
    vertical[kE] = (r(0, -1) + r(2, -1) + r(0, 1) + r(2, 1)) >> 2;
    vertical[kW] = (r(-2, -1) + r(0, -1) + r(-2, 1) + r(0, 1)) >> 2;
    vertical[kS] = r(0, 1);
    vertical[kNE] = (r(0, -1) + r(2, -1)) >> 1;
    vertical[kSE] = (r(0, 1) + r(2, 1)) >> 1;
    vertical[kNW] = (r(-2, -1) + r(0, -1)) >> 1;
    vertical[kSW] = (r(-2, 1) + r(0, 1)) >> 1;

    own[kN] = (c + r(0, -2)) >> 1;
    own[kE] = (c + r(2, 0)) >> 1;
    own[kW] = (c + r(-2, 0)) >> 1;
    own[kS] = (c + r(0, 2)) >> 1;
    own[kNE] = r(1, -1);
    own[kSE] = r(1, 1);
    own[kNW] = r(-1, -1);
    own[kSW] = r(-1, 1);
}

// The two interpolated channels: centre plus the mean, over the chosen
// directions, of each term's difference to the own term.
void AverageChosen(const int g[kDirections], const int first[kDirections],
                   const int second[kDirections], const int own[kDirections], int centre,
                   int& firstValue, int& secondValue) {
    // At least one bit is set, because gradients are sums of absolute differences and the lowest
    // cannot exceed the threshold. The divisions by n below rely on that.
    const uint32_t chosen = ChooseGradients(g);
    int n = 0, sumFirst = 0, sumSecond = 0, sumOwn = 0;
    for (int d = 0; d < kDirections; ++d) {
        if (((chosen >> d) & 1) == 0) continue;
        ++n;
        sumFirst += first[d];
        sumSecond += second[d];
        sumOwn += own[d];
    }
    // With centre 100, two directions, sumFirst 230 and sumOwn 210, the result is 100 + 20 / 2 =
    // 110. A negative difference rounds toward zero, and the result can leave the sample range, so
    // the caller clamps it.
    firstValue = centre + (sumFirst - sumOwn) / n;
    secondValue = centre + (sumSecond - sumOwn) / n;
}

template <typename T>
void GradientsRow(const BayerView<T>& v, int y) {
    const T* rawRow = v.RawRow(y);
    T* row = v.Row(y);
    const int c = v.channels;
    // Greens alternate along a row, so the site after the first green has the row's other colour.
    // Channels are 0, 1 and 2 with green at 1, hence 2 - rowColour for the third.
    const int firstGreen = v.Site(2, y) == 1 ? 2 : 3;
    const int rowColour = v.Site(firstGreen + 1, y);
    const int otherColour = 2 - rowColour;
    int g[kDirections], a[kDirections], b[kDirections], own[kDirections];
    for (int x = 2; x <= v.width - 3; ++x) {
        const Neighbourhood<T> r{rawRow + x, v.width};
        const int centre = rawRow[x];
        T* px = row + static_cast<size_t>(x) * c;
        int first, second;
        if (((x - firstGreen) & 1) == 0) {
            // At a green site a holds the row's colour and b the column's; at a red or blue site a
            // holds green and b the opposite colour. The stores below follow that meaning.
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
template <typename T>
void DemosaicGradients(const BayerView<T>& v) {
    if (!v.HasInterior()) return;
    for (int y = 2; y <= v.height - 3; ++y) GradientsRow(v, y);
}

}  // namespace

uint32_t ChooseGradients(const int32_t gradients[8]) {
    int32_t low = gradients[0], high = gradients[0];
    for (int d = 1; d < kDirections; ++d) {
        if (gradients[d] < low) low = gradients[d];
        if (gradients[d] > high) high = gradients[d];
    }
    // Gradients from 10 to 80 give 10 + 40 = 50, so directions up to 50 pass. On a flat area all
    // are 0 and so is the threshold, and only the <= below lets them through.
    const int32_t threshold = low + high / 2;
    uint32_t chosen = 0;
    for (int d = 0; d < kDirections; ++d) {
        if (gradients[d] <= threshold) chosen |= 1u << d;
    }
    return chosen;
}

void DemosaicGradientsUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown) {
    // This has to run first, or it could replace the finer interior values. Both passes read raw,
    // so out must not overlap it.
    InterpolateBayerUshort(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicGradients(BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth,
                                          channels, upsideDown));
}

void DemosaicGradientsByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown) {
    InterpolateBayerByte(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    DemosaicGradients(
        BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown));
}

}  // namespace vandrel
