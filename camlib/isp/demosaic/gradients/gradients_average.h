#pragma once
// The last step of the gradients demosaic's vector forms, written once for
// the lanes of both (avx2_lanes.h): at each pixel the directions whose
// gradient is at most min + max / 2 are chosen, and each missing channel is
// the centre plus the mean over them of its term less the own term. Each form
// brings its truncating division by the number chosen. Internal linkage
// keeps each form's copy built with its own flags.
#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/gradients/gradients_terms.h"

namespace vandrel {
namespace gradients_average {
namespace {

#define VANDREL_AVERAGE_INLINE inline __attribute__((always_inline))

// centre + (sum of first - sum of own) / n, and the same for second, over the
// chosen directions; limited to 0 .. max. divide(x, n) is x / n truncated.
template <typename L, typename Divide>
VANDREL_AVERAGE_INLINE void AverageChosen(const L g[8], const L first[8], const L second[8],
                                          const L own[8], L centre, L max, L& firstOut,
                                          L& secondOut, Divide divide) {
    L lo = g[0], hi = g[0];
    for (int d = 1; d < 8; ++d) {
        lo = Min(lo, g[d]);
        hi = Max(hi, g[d]);
    }
    const L threshold = lo + Halve(hi);
    L n = L::Splat(8);
    L sumFirst = L::Zero(), sumSecond = sumFirst, sumOwn = sumFirst;
    for (int d = 0; d < 8; ++d) {
        const __m256i skipped = Greater(g[d], threshold);  // -1 when not chosen
        n = n + L{skipped};
        sumFirst = sumFirst + Unless(skipped, first[d]);
        sumSecond = sumSecond + Unless(skipped, second[d]);
        sumOwn = sumOwn + Unless(skipped, own[d]);
    }
    firstOut = Limit(centre + divide(sumFirst - sumOwn, n), max);
    secondOut = Limit(centre + divide(sumSecond - sumOwn, n), max);
}

// The two interpolated channels of the pixels of one site kind around r.
template <typename L, typename R, typename Divide>
VANDREL_AVERAGE_INLINE void Interpolate(const R& r, bool green, L max, L& first, L& second,
                                        Divide divide) {
    L g[8], a[8], b[8], own[8];
    if (green) {
        gradients_terms::GreenSiteTerms(r, g, a, b, own);
    } else {
        gradients_terms::ColourSiteTerms(r, g, a, b, own);
    }
    AverageChosen(g, a, b, own, r(0, 0), max, first, second, divide);
}

#undef VANDREL_AVERAGE_INLINE

}  // namespace
}  // namespace gradients_average
}  // namespace vandrel
