#pragma once
// The formulas of the edge-directed demosaic's vector forms, written once for
// single values (here) and for the vector types of each form, which bring
// their own Abs, AbsDiff, Twice, Less, Select, Min, Limit, an arithmetic
// shift and Interpolate (from the green and colour steps). `r(dx, dy)` reads a raw sample and
// `g(dx, dy)` a green at that offset from the pixel.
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
inline bool Less(int a, int b) {
    return a < b;
}
inline int Select(bool m, int a, int b) {
    return m ? a : b;
}
inline int Min(int a, int b) {
    return a < b ? a : b;
}
inline int Limit(int v, int max) {
    return v < 0 ? 0 : v > max ? max : v;
}
inline int Abs(int a) {
    return a < 0 ? -a : a;
}
// InterpolateEdge from the green steps g1 - g0 (rise) and g2 - g1 (next), the
// first colour c0 and the colour step c2 - c0: it depends on nothing else.
inline int Interpolate(int rise, int next, int c0, int step, bool) {
    return InterpolateEdge(0, rise, rise + next, c0, c0 + step);
}

// Pass 1 at a red or blue site: the estimate of the direction with the
// smallest gradient (north, east, west, south; the first on a tie). A
// direction's estimate c + 3 near + far - beyond is c + (near + far) + 2 near
// - beyond, near and far its axis' two neighbours: the gradients pick the
// operands, and one estimate is formed. Shifting the estimate down (toward
// minus infinity) instead of dividing it differs only on negative estimates,
// which the limit takes to 0 either way.
template <typename V, typename Raw>
VANDREL_EDGE_INLINE V GreenEstimate(const Raw& r, V max) {
    const V c = r(0, 0), up1 = r(0, -1), down1 = r(0, 1), up2 = r(0, -2), down2 = r(0, 2);
    const V left1 = r(-1, 0), right1 = r(1, 0), left2 = r(-2, 0), right2 = r(2, 0);
    const V vertical = AbsDiff(up1, down1), horizontal = AbsDiff(left1, right1);
    const V verticalSum = up1 + down1, horizontalSum = left1 + right1;
    const V north = vertical + Twice(AbsDiff(up2, c));
    const V east = horizontal + Twice(AbsDiff(right2, c));
    const V west = horizontal + Twice(AbsDiff(left2, c));
    const V south = vertical + Twice(AbsDiff(down2, c));
    auto m = Less(east, north);
    V best = Min(north, east);
    V near = Select(m, right1, up1), beyond = Select(m, right2, up2);
    V axis = Select(m, horizontalSum, verticalSum);
    m = Less(west, best);
    best = Min(best, west);
    near = Select(m, left1, near);
    beyond = Select(m, left2, beyond);
    axis = Select(m, horizontalSum, axis);
    m = Less(south, best);
    near = Select(m, down1, near);
    beyond = Select(m, down2, beyond);
    axis = Select(m, verticalSum, axis);
    return Limit((c + axis + Twice(near) - beyond) >> 2, max);
}

// Pass 2 at a green site: the colours of the horizontal and of the vertical
// neighbours, not yet limited.
template <typename V, typename Raw, typename Green>
VANDREL_EDGE_INLINE void GreenSiteColours(const Raw& r, const Green& g, bool single, V& horizontal,
                                          V& vertical) {
    const V centre = g(0, 0), left = r(-1, 0), up = r(0, -1);
    horizontal = Interpolate(centre - g(-1, 0), g(1, 0) - centre, left, r(1, 0) - left, single);
    vertical = Interpolate(centre - g(0, -1), g(0, 1) - centre, up, r(0, 1) - up, single);
}

// Pass 3 at a red or blue site: the missing colour along the diagonal whose
// gradient is smaller (the above-right pair on a tie), not yet limited. A
// diagonal's gradient holds the steps its interpolation takes: the colour
// step between the pair and the green steps from the first to the centre
// and on to the second.
template <typename Raw, typename Green>
VANDREL_EDGE_INLINE auto ColourSiteOther(const Raw& r, const Green& g, bool single) {
    using V = decltype(r(0, 0));
    const V c = r(0, 0), gc = g(0, 0);
    const V antiFrom = r(1, -1), antiStep = r(-1, 1) - antiFrom;
    const V antiRise = gc - g(1, -1), antiNext = g(-1, 1) - gc;
    const V diagFrom = r(-1, -1), diagStep = r(1, 1) - diagFrom;
    const V diagRise = gc - g(-1, -1), diagNext = g(1, 1) - gc;
    const V anti = (Abs(antiStep) + AbsDiff(r(2, -2), c)) + (AbsDiff(c, r(-2, 2)) + Abs(antiRise)) +
                   Abs(antiNext);
    const V diag = (Abs(diagStep) + AbsDiff(r(-2, -2), c)) + (AbsDiff(c, r(2, 2)) + Abs(diagRise)) +
                   Abs(diagNext);
    const auto alongDiag = Less(diag, anti);
    return Interpolate(Select(alongDiag, diagRise, antiRise), Select(alongDiag, diagNext, antiNext),
                       Select(alongDiag, diagFrom, antiFrom), Select(alongDiag, diagStep, antiStep),
                       single);
}

#undef VANDREL_EDGE_INLINE

}  // namespace
}  // namespace edge_terms
}  // namespace vandrel
