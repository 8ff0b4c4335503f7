#pragma once
// The gradients and per-direction terms of the variable-number-of-gradients
// demosaic, written once for any value type with +, - and >> and the two
// helpers AbsDiff and HalfAbsDiff: a sample, or a vector of samples in the vector forms.
// `r(dx, dy)` reads the raw sample at that offset from the pixel.
#include <cstdint>

namespace vandrel {
namespace gradients_terms {
// Internal linkage: each translation unit keeps its own copy, built with its own
// instruction flags.
namespace {

enum Direction { kN, kE, kW, kS, kNE, kSE, kNW, kSW, kDirections };

inline int AbsDiff(int a, int b) {
    return a > b ? a - b : b - a;
}
inline int HalfAbsDiff(int a, int b) {
    return AbsDiff(a, b) >> 1;
}

// The gradients N, E, W and S, the same at every site.
template <typename V, typename R>
void StraightGradients(const R& r, V g[kDirections]) {
    const V c = r(0, 0);
    const V vertical = AbsDiff(r(0, -1), r(0, 1));
    const V horizontal = AbsDiff(r(-1, 0), r(1, 0));
    g[kN] = vertical + AbsDiff(r(0, -2), c) + HalfAbsDiff(r(-1, -2), r(-1, 0)) +
            HalfAbsDiff(r(1, -2), r(1, 0)) + HalfAbsDiff(r(-1, -1), r(-1, 1)) +
            HalfAbsDiff(r(1, -1), r(1, 1));
    g[kE] = horizontal + AbsDiff(r(2, 0), c) + HalfAbsDiff(r(-1, -1), r(1, -1)) +
            HalfAbsDiff(r(0, -1), r(2, -1)) + HalfAbsDiff(r(-1, 1), r(1, 1)) +
            HalfAbsDiff(r(0, 1), r(2, 1));
    g[kW] = horizontal + AbsDiff(r(-2, 0), c) + HalfAbsDiff(r(-2, -1), r(0, -1)) +
            HalfAbsDiff(r(-1, -1), r(1, -1)) + HalfAbsDiff(r(-2, 1), r(0, 1)) +
            HalfAbsDiff(r(-1, 1), r(1, 1));
    g[kS] = vertical + AbsDiff(r(0, 2), c) + HalfAbsDiff(r(-1, -1), r(-1, 1)) +
            HalfAbsDiff(r(1, -1), r(1, 1)) + HalfAbsDiff(r(-1, 0), r(-1, 2)) +
            HalfAbsDiff(r(1, 0), r(1, 2));
}

// A red or blue site: gradients, then per direction the green, other-colour and
// own terms.
template <typename V, typename R>
void ColourSiteTerms(const R& r, V g[kDirections], V green[kDirections], V other[kDirections],
                     V own[kDirections]) {
    const V c = r(0, 0);
    StraightGradients(r, g);
    g[kNE] = AbsDiff(r(1, -1), r(-1, 1)) + AbsDiff(r(2, -2), c) + HalfAbsDiff(r(1, -2), r(0, -1)) +
             HalfAbsDiff(r(0, -1), r(-1, 0)) + HalfAbsDiff(r(2, -1), r(1, 0)) +
             HalfAbsDiff(r(1, 0), r(0, 1));
    g[kSE] = AbsDiff(r(-1, -1), r(1, 1)) + AbsDiff(r(2, 2), c) + HalfAbsDiff(r(0, -1), r(1, 0)) +
             HalfAbsDiff(r(-1, 0), r(0, 1)) + HalfAbsDiff(r(1, 0), r(2, 1)) +
             HalfAbsDiff(r(0, 1), r(1, 2));
    g[kNW] = AbsDiff(r(-1, -1), r(1, 1)) + AbsDiff(r(-2, -2), c) +
             HalfAbsDiff(r(-1, -2), r(0, -1)) + HalfAbsDiff(r(-2, -1), r(-1, 0)) +
             HalfAbsDiff(r(0, -1), r(1, 0)) + HalfAbsDiff(r(-1, 0), r(0, 1));
    g[kSW] = AbsDiff(r(1, -1), r(-1, 1)) + AbsDiff(r(-2, 2), c) + HalfAbsDiff(r(0, -1), r(-1, 0)) +
             HalfAbsDiff(r(-1, 0), r(-2, 1)) + HalfAbsDiff(r(1, 0), r(0, 1)) +
             HalfAbsDiff(r(0, 1), r(-1, 2));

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
template <typename V, typename R>
void GreenSiteTerms(const R& r, V g[kDirections], V horizontal[kDirections],
                    V vertical[kDirections], V own[kDirections]) {
    const V c = r(0, 0);
    StraightGradients(r, g);
    g[kNE] = AbsDiff(r(1, -2), r(-1, 0)) + AbsDiff(r(1, -1), r(-1, 1)) +
             AbsDiff(r(2, -1), r(0, 1)) + AbsDiff(r(2, -2), c);
    g[kSE] = AbsDiff(r(-1, -1), r(1, 1)) + AbsDiff(r(0, -1), r(2, 1)) + AbsDiff(r(-1, 0), r(1, 2)) +
             AbsDiff(r(2, 2), c);
    g[kNW] = AbsDiff(r(-1, -2), r(1, 0)) + AbsDiff(r(-2, -1), r(0, 1)) +
             AbsDiff(r(-1, -1), r(1, 1)) + AbsDiff(r(-2, -2), c);
    g[kSW] = AbsDiff(r(0, -1), r(-2, 1)) + AbsDiff(r(1, -1), r(-1, 1)) +
             AbsDiff(r(1, 0), r(-1, 2)) + AbsDiff(r(-2, 2), c);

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

}  // namespace
}  // namespace gradients_terms
}  // namespace vandrel
