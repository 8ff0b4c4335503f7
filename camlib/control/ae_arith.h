#pragma once
// Range-safe arithmetic of the automatic exposure: every double becomes an
// integer only after it is known to fit, and limits that cross give the lower.
#include <cmath>
#include <cstdint>

namespace vandrel {

// `v` within [lo, hi]; lo when the limits cross.
inline int64_t ClampTo(int64_t v, int64_t lo, int64_t hi) {
    if (v > hi) v = hi;
    return v < lo ? lo : v;
}

// `v` truncated toward zero within [lo, hi]; lo for a value that is not a
// number. The limits must fit in 53 bits.
inline int64_t TruncateTo(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return lo;
    if (v >= static_cast<double>(hi)) return ClampTo(hi, lo, hi);
    if (v <= static_cast<double>(lo)) return lo;
    return ClampTo(static_cast<int64_t>(v), lo, hi);
}

}  // namespace vandrel
