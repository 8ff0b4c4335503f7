// AVX2 form of the colour stage's matrix cases.
#include <immintrin.h>

#include "isp/color_transform_kernels.h"

namespace vandrel {
namespace color_stage {

bool ColorMatrixRowsByteAvx2(const ColorTransformParamsByte&, bool, bool, uint32_t, uint32_t,
                             uint8_t*, size_t) {
    return false;
}

bool ColorMatrixRowsUshortAvx2(const ColorTransformParamsUshort&, bool, bool, uint32_t, uint32_t,
                               uint16_t*, size_t) {
    return false;
}

}  // namespace color_stage
}  // namespace vandrel
