#pragma once
// The colour matrix of the colour stage: the camera's 3x3 colour matrix
// combined with a hue/saturation matrix, in Q14 fixed point (1.0 = 16384).
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

// Nine doubles, row-major; output channel r = sum_k m[3r + k] * input channel k.
using Matrix3x3 = double[9];

constexpr double kMatrixEpsilon = 1.1920928955078125e-7;
// Combined coefficients are limited to +-32 before the Q14 conversion, so the
// fixed-point values and their products with samples stay well inside range.
constexpr double kMaxMatrixCoefficient = 32.0;

// Programs the camera ISP's colour matrix (nine doubles, row-major).
using HwMatrixCallback = void (*)(const double* matrix, void* context);

struct HsbValues {
    int32_t hue = 0;           // degrees, -180..180
    int32_t saturation = 128;  // 128 = neutral
    int32_t brightness = 0;
};

// The pipeline fields the matrix builder reads.
struct HsbMatrixParams {
    int32_t hue = 0;
    int32_t saturation = 128;
    const double* colorMatrix = nullptr;  // nine doubles; null = identity
    bool hardwareIsp = false;
    HwMatrixCallback hwMatrix = nullptr;
    void* hwMatrixContext = nullptr;
};

struct ColorMatrixTables {
    double hsb[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // HsbMatrix
    int32_t q14[9] = {16384, 0, 0, 0,    16384,
                      0,     0, 0, 16384};  // MatrixQ14 of HsbMatrix x ColorMatrix
};

// Recomputes the hue/saturation matrix and the combined Q14 matrix; on a
// camera with its own image processor also sends the combined matrix to it.
// The 8-bit and 16-bit pipelines share it: the colour stage multiplies by the
// Q14 coefficients directly, so no per-value tables depend on the depth.
void CalcHsbMatrix(const HsbMatrixParams& params, ColorMatrixTables& out);

// output[i] = q14[i] * 2^-14.
void MatrixQ14ToDouble(double* output, const int32_t* q14);

// Rows whose sum differs from 1 by more than 0.01 are divided by their sum;
// a row whose sum is (nearly) 0 is left as it is rather than blown up.
void NormaliseMatrixRows(double* matrix);

// The matrix a pipeline takes from its owner's colour-matrix settings.
struct ColorMatrixChoice {
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool active = false;  // MatrixActive: differs from the identity
};

// Chooses the pipeline's colour matrix from the owner's stored matrix and
// switch: with the switch off the identity, whatever is stored; with it on the
// stored matrix with its rows normalised. E_INVALIDARG, leaving `out` as it
// was, for a stored matrix that cannot be used: first coefficient not above
// 2^-23, a coefficient that is not finite, or a row that sums to 0.
HRESULT SetColorMatrix(const double* storedMatrix, bool colorMatrixOn, ColorMatrixChoice& out);

// Hue, saturation and brightness in that order.
inline void GetHSB(const HsbValues& values, int32_t out[3]) {
    out[0] = values.hue;
    out[1] = values.saturation;
    out[2] = values.brightness;
}

}  // namespace vandrel
