/*
 * Computes the three corners of a header's arrow from its inner rectangle, using integer division.
 */
#include "twain/panels/header_arrow.h"

namespace vandrel::twain {

std::array<HeaderPoint, 3> HeaderArrow(HeaderBand inner, int arrowSize, bool expanded) {
    // Right edge 100 and size 12 give x0 = 91, x1 = 97 and the tip at 94.
    const int x0 = inner.right - arrowSize / 2 - arrowSize / 4;
    const int x1 = inner.right - arrowSize / 4;
    const int x2 = (x0 + x1) / 2;
    const int t = arrowSize / 3;
    if (expanded)
        return {{{x0, inner.bottom - t}, {x1, inner.bottom - t}, {x2, inner.bottom - 2 * t}}};
    return {{{x0, inner.top + t}, {x1, inner.top + t}, {x2, inner.top + 2 * t}}};
}

}  // namespace vandrel::twain
