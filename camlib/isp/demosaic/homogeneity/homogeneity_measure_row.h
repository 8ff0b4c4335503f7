#pragma once
// The homogeneity measure on one row of 3-sample pixels, written once for the
// 256-bit and the 512-bit forms: each gives a lane type L of 32-bit lanes
// with
//   V, Mask, kLanes       the vector, a lane mask and the pixels a step;
//   Pixels, Distances     {luma, blue, red} and {luma, chroma2} of V;
//   Load(p)               the three channels of kLanes pixels from p;
//   Sub, Add, Abs, MulLo, Min, Max, Splat   lane arithmetic;
//   Greater(a, b), Either(m, n)             masks of a > b, of either;
//   RootSquared(v)        floor(sqrt(v)) squared, as the plain form takes it;
//   CountDown(c, m)       c less one in the lanes of m;
//   StoreCounts(out, c)   kLanes counts as bytes.
// Internal linkage keeps each form's copy built with its own flags.
#include <cstddef>
#include <cstdint>

namespace vandrel {
namespace homogeneity_measure {
namespace {

#define VANDREL_MEASURE_INLINE inline __attribute__((always_inline))

template <class L>
VANDREL_MEASURE_INLINE typename L::Distances Between(const typename L::Pixels& p,
                                                     const typename L::Pixels& q) {
    using V = typename L::V;
    const V b = L::Sub(q.blue, p.blue);
    const V r = L::Sub(q.red, p.red);
    return {L::Abs(L::Sub(q.luma, p.luma)), L::Add(L::MulLo(b, b), L::MulLo(r, r))};
}

// The lanes where the neighbour lies outside either limit.
template <class L, typename V = typename L::V>
VANDREL_MEASURE_INLINE typename L::Mask Outside(const typename L::Distances& d, V luma, V chroma2) {
    return L::Either(L::Greater(d.luma, luma), L::Greater(d.chroma2, chroma2));
}

// The counts of the pixels of rowH and rowV (image row y, `pitch` samples a
// row) in whole steps from column x; returns the first column left.
template <class L, typename T>
int MeasureRow(const T* rowH, const T* rowV, ptrdiff_t pitch, int width, uint8_t* outH,
               uint8_t* outV, int x) {
    using V = typename L::V;
    using Pixels = typename L::Pixels;
    using Distances = typename L::Distances;
    for (; x + (L::kLanes - 1) <= width - 3; x += L::kLanes) {
        const T* ph = rowH + 3 * x;
        const T* pv = rowV + 3 * x;
        const Pixels h = L::Load(ph), v = L::Load(pv);
        // Neighbours below, right, left, above.
        const Distances dh[4] = {Between<L>(h, L::Load(ph + pitch)), Between<L>(h, L::Load(ph + 3)),
                                 Between<L>(h, L::Load(ph - 3)),
                                 Between<L>(h, L::Load(ph - pitch))};
        const Distances dv[4] = {Between<L>(v, L::Load(pv + pitch)), Between<L>(v, L::Load(pv + 3)),
                                 Between<L>(v, L::Load(pv - 3)),
                                 Between<L>(v, L::Load(pv - pitch))};
        // Horizontal candidate: right (1) and left (2); vertical: below (0), above (3).
        const V luma = L::Min(L::Max(dh[1].luma, dh[2].luma), L::Max(dv[0].luma, dv[3].luma));
        const V chroma2 = L::RootSquared(
            L::Min(L::Max(dh[1].chroma2, dh[2].chroma2), L::Max(dv[0].chroma2, dv[3].chroma2)));
        V countH = L::Splat(4), countV = countH;
        for (int k = 0; k < 4; ++k) {
            countH = L::CountDown(countH, Outside<L>(dh[k], luma, chroma2));
            countV = L::CountDown(countV, Outside<L>(dv[k], luma, chroma2));
        }
        L::StoreCounts(outH + x, countH);
        L::StoreCounts(outV + x, countV);
    }
    return x;
}

#undef VANDREL_MEASURE_INLINE

}  // namespace
}  // namespace homogeneity_measure
}  // namespace vandrel
