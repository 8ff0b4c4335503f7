#pragma once
// Conversions of double results to 32-bit integers that never rely on what the
// processor happens to do with a value that does not fit.
#include <cmath>
#include <cstdint>
#include <limits>

namespace vandrel {

// Truncates toward zero; NaN, infinities and values outside the int32 range
// give INT32_MIN, the value the gain arithmetic treats as "no valid result".
inline int32_t TruncateOrMin(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Truncates toward zero and saturates at the int32 range; NaN gives INT32_MIN.
inline int32_t TruncateSaturated(double v) {
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace vandrel
