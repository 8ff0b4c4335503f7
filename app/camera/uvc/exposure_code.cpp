/*
 * Converts exposure codes to times and back, leaving null pointers alone; both directions
 * truncate, so code 1 gives time 244, which reads back as code 0.
 */
#include "camera/uvc/exposure_code.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {
constexpr double kCodeUnit = 8.188;
}

void powExpTime(long* value) {
    if (!value) return;
    // Only the low 32 bits count, read as signed.
    const int code = static_cast<int32_t>(static_cast<uint32_t>(*value));
    const double time = std::ldexp(1.0, code) * 1000.0 / kCodeUnit;
    // LONG_MAX is not a double; 2^63 is the first value beyond it.
    *value = time >= std::ldexp(1.0, 63) ? LONG_MAX : static_cast<long>(time);
}

void logExpTime(long* value) {
    if (!value) return;
    const long time = *value > 0 ? *value : 1;
    *value = static_cast<long>(std::log2(static_cast<double>(time) * kCodeUnit / 1000.0));
}
