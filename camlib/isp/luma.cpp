/*
 * Weighted double sum of one pixel; truncation is left to callers.
 */
#include "isp/luma.h"

namespace vandrel {

double LumaDouble(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<double>(r) * 0.299 + static_cast<double>(g) * 0.587 +
           static_cast<double>(b) * 0.114;
}

}  // namespace vandrel
