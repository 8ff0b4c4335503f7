#pragma once
// The formulas of the edge-directed demosaic's vector forms, written once for
// single values (here) and for the vector types of each form, which bring
// their own AbsDiff, Twice, Thrice, Less, Select, Quarter, Limit and
// Interpolate. `r(dx, dy)` reads a raw sample and `g(dx, dy)` a green at that
// offset from the pixel.
#include <cstdint>

#include "isp/demosaic/edge/demosaic_edge.h"

namespace vandrel {
namespace edge_terms {
// Internal linkage: each translation unit keeps its own copy, built with its own
// instruction flags.
namespace {

#define VANDREL_EDGE_INLINE inline __attribute__((always_inline))

inline int AbsDiff(int a, int b) {
    return a > b ? a - b : b - a;
}
inline int Twice(int a) {
    return 2 * a;
}
inline int Thrice(int a) {
    return 3 * a;
}
inline bool Less(int a, int b) {
    return a < b;
}
inline int Select(bool m, int a, int b) {
    return m ? a : b;
}
inline int Quarter(int a) {
    return a / 4;
}
inline int Limit(int v, int max) {
    return v < 0 ? 0 : v > max ? max : v;
}
inline int Interpolate(int g0, int g1, int g2, int c0, int c2, bool) {
    return InterpolateEdge(g0, g1, g2, c0, c2);
}

// Pass 1 at a red or blue site: the estimate of the direction with the
// smallest gradient (north, east, west, south; the first on a tie).
template <typename V, typename Raw>
VANDREL_EDGE_INLINE V GreenEstimate(const Raw& r, V max) {
    const V c = r(0, 0), up1 = r(0, -1), down1 = r(0, 1), up2 = r(0, -2), down2 = r(0, 2);
    const V left1 = r(-1, 0), right1 = r(1, 0), left2 = r(-2, 0), right2 = r(2, 0);
    const V vertical = AbsDiff(up1, down1), horizontal = AbsDiff(left1, right1);
    V best = vertical + Twice(AbsDiff(up2, c));
    V estimate = c + Thrice(up1) + down1 - up2;
    const V east = horizontal + Twice(AbsDiff(right2, c));
    auto m = Less(east, best);
    best = Select(m, east, best);
    estimate = Select(m, c + Thrice(right1) + left1 - right2, estimate);
    const V west = horizontal + Twice(AbsDiff(left2, c));
    m = Less(west, best);
    best = Select(m, west, best);
    estimate = Select(m, c + Thrice(left1) + right1 - left2, estimate);
    const V south = vertical + Twice(AbsDiff(down2, c));
    estimate = Select(Less(south, best), c + Thrice(down1) + up1 - down2, estimate);
    return Limit(Quarter(estimate), max);
}

// Pass 2 at a green site: the colours of the horizontal and of the vertical
// neighbours.
template <typename V, typename Raw, typename Green>
VANDREL_EDGE_INLINE void GreenSiteColours(const Raw& r, const Green& g, V max, bool single,
                                          V& horizontal, V& vertical) {
    const V centre = g(0, 0);
    horizontal = Limit(Interpolate(g(-1, 0), centre, g(1, 0), r(-1, 0), r(1, 0), single), max);
    vertical = Limit(Interpolate(g(0, -1), centre, g(0, 1), r(0, -1), r(0, 1), single), max);
}

// Pass 3 at a red or blue site: the missing colour along the diagonal whose
// gradient is smaller (the above-right pair on a tie).
template <typename V, typename Raw, typename Green>
VANDREL_EDGE_INLINE V ColourSiteOther(const Raw& r, const Green& g, V max, bool single) {
    const V c = r(0, 0), gc = g(0, 0);
    const V anti = AbsDiff(r(1, -1), r(-1, 1)) + AbsDiff(r(2, -2), c) + AbsDiff(c, r(-2, 2)) +
                   AbsDiff(g(1, -1), gc) + AbsDiff(gc, g(-1, 1));
    const V diag = AbsDiff(r(-1, -1), r(1, 1)) + AbsDiff(r(-2, -2), c) + AbsDiff(c, r(2, 2)) +
                   AbsDiff(g(-1, -1), gc) + AbsDiff(gc, g(1, 1));
    // The pair the gradients pick, then one interpolation.
    const auto alongDiag = Less(diag, anti);
    const V g0 = Select(alongDiag, g(-1, -1), g(1, -1)), g2 = Select(alongDiag, g(1, 1), g(-1, 1));
    const V c0 = Select(alongDiag, r(-1, -1), r(1, -1)), c2 = Select(alongDiag, r(1, 1), r(-1, 1));
    return Limit(Interpolate(g0, gc, g2, c0, c2, single), max);
}

#undef VANDREL_EDGE_INLINE

}  // namespace
}  // namespace edge_terms
}  // namespace vandrel
