#pragma once
// The gradients and per-direction terms of the variable-number-of-gradients
// demosaic, written once for any value type with +, - and >> and the two
// helpers Full and Half: a sample, or a vector of samples in the vector forms.
// `r(dx, dy)` reads the raw sample at that offset from the pixel.
#include <cstdint>

namespace vandrel {
namespace gradients_terms {
// Internal linkage: each translation unit keeps its own copy, built with its own
// instruction flags.
namespace {

enum Direction { kN, kE, kW, kS, kNE, kSE, kNW, kSW, kDirections };

inline int Full(int a, int b) {
    return a > b ? a - b : b - a;
}
inline int Half(int a, int b) {
    return Full(a, b) >> 1;
}

// The gradients N, E, W and S, the same at every site.
template <typename V, typename R>
void StraightGradients(const R& r, V g[kDirections]) {
    const V c = r(0, 0);
    const V vertical = Full(r(0, -1), r(0, 1));
    const V horizontal = Full(r(-1, 0), r(1, 0));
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
template <typename V, typename R>
void ColourSiteTerms(const R& r, V g[kDirections], V green[kDirections], V other[kDirections],
                     V own[kDirections]) {
    const V c = r(0, 0);
    StraightGradients(r, g);
    g[kNE] = Full(r(1, -1), r(-1, 1)) + Full(r(2, -2), c) + Half(r(1, -2), r(0, -1)) +
             Half(r(0, -1), r(-1, 0)) + Half(r(2, -1), r(1, 0)) + Half(r(1, 0), r(0, 1));
    g[kSE] = Full(r(-1, -1), r(1, 1)) + Full(r(2, 2), c) + Half(r(0, -1), r(1, 0)) +
             Half(r(-1, 0), r(0, 1)) + Half(r(1, 0), r(2, 1)) + Half(r(0, 1), r(1, 2));
    g[kNW] = Full(r(-1, -1), r(1, 1)) + Full(r(-2, -2), c) + Half(r(-1, -2), r(0, -1)) +
             Half(r(-2, -1), r(-1, 0)) + Half(r(0, -1), r(1, 0)) + Half(r(-1, 0), r(0, 1));
    g[kSW] = Full(r(1, -1), r(-1, 1)) + Full(r(-2, 2), c) + Half(r(0, -1), r(-1, 0)) +
             Half(r(-1, 0), r(-2, 1)) + Half(r(1, 0), r(0, 1)) + Half(r(0, 1), r(-1, 2));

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
    g[kNE] = Full(r(1, -2), r(-1, 0)) + Full(r(1, -1), r(-1, 1)) + Full(r(2, -1), r(0, 1)) +
             Full(r(2, -2), c);
    g[kSE] = Full(r(-1, -1), r(1, 1)) + Full(r(0, -1), r(2, 1)) + Full(r(-1, 0), r(1, 2)) +
             Full(r(2, 2), c);
    g[kNW] = Full(r(-1, -2), r(1, 0)) + Full(r(-2, -1), r(0, 1)) + Full(r(-1, -1), r(1, 1)) +
             Full(r(-2, -2), c);
    g[kSW] = Full(r(0, -1), r(-2, 1)) + Full(r(1, -1), r(-1, 1)) + Full(r(1, 0), r(-1, 2)) +
             Full(r(-2, 2), c);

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
