#pragma once
// Internal to the colour stage: the work cases, the plain per-row kernels and
// the vector entry points.
#include <cstddef>
#include <cstdint>

#include "isp/colour/color_transform.h"

namespace vandrel {
namespace color_stage {

enum class Work {
    kNone,         // leave the pixels unchanged
    kGrey,         // grey value Y to samples 0, 1, 2
    kToneGrey,     // toneLut[Y]
    kToneGreyHsb,  // toneLut[Y x (sum of the first HSB row)]
    kTone,         // toneLut[sample] per channel
    kMatrix,       // matrix value per channel
    kMatrixTone,   // toneLut[matrix value]
};

template <typename Sample>
Work ChooseWork(const ColorTransformParams<Sample>& p);

// True when every product and partial sum of the matrix stays within signed
// 32 bits for samples up to `sampleTop`.
bool MatrixFitsInt32(const int32_t* q14, uint32_t sampleTop);

// Vector form of the matrix cases (kMatrix, kMatrixTone with `tone`) for 3 or
// 4 samples per pixel; false when it does not cover the case (the caller then
// runs the plain form). Same result as the plain form, sample for sample.
bool ColorMatrixRowsByteAvx2(const ColorTransformParamsByte& p, bool bgr, bool tone, uint32_t width,
                             uint32_t rows, uint8_t* buffer, size_t pitch);
bool ColorMatrixRowsUshortAvx2(const ColorTransformParamsUshort& p, bool bgr, bool tone,
                               uint32_t width, uint32_t rows, uint16_t* buffer, size_t pitch);

}  // namespace color_stage
}  // namespace vandrel
