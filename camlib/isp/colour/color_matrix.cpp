/*
 * Builds the 3x3 matrix of the colour stage. SetColorMatrix checks and normalises a camera matrix,
 * and CalcHsbMatrix combines a camera matrix with hue and saturation and stores the product in
 * Q14. CalcHsbMatrix does not check the matrix it is given, so that has to happen before.
 */
#include "isp/colour/color_matrix.h"

#include <algorithm>
#include <cmath>

namespace vandrel {
namespace {

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Each row sums to about 1, so greys pass unchanged at any hue. Saturation 0 turns all three rows
// into the luma weights 0.299, 0.587, 0.114; 128 with hue 0 gives the identity.
void HsbMatrix(int32_t hue, int32_t saturation, double* m) {
    const double a = hue * 3.141592653589793 / 180;
    const double c = std::cos(a);
    const double n = std::sin(a);
    const double s = saturation * 0.0078125;
    m[0] = 0.299 + 0.701 * s * c + 0.16774 * s * n;
    m[1] = 0.587 - 0.587 * s * c + 0.329309 * s * n;
    m[2] = 0.114 - 0.114 * s * c - 0.497049 * s * n;
    m[3] = 0.299 - 0.299 * s * c - 0.328113 * s * n;
    m[4] = 0.587 + 0.413 * s * c + 0.035467 * s * n;
    m[5] = 0.114 - 0.114 * s * c + 0.292646 * s * n;
    m[6] = 0.299 - 0.299 * s * c + 1.249547 * s * n;
    m[7] = 0.587 - 0.587 * s * c - 1.046339 * s * n;
    m[8] = 0.114 + 0.886 * s * c - 0.203207 * s * n;
}

int32_t ToQ14(double coefficient) {
    // A NaN would pass through the clamp, and converting it to an integer is undefined, so it is
    // caught first.
    if (!std::isfinite(coefficient)) return 0;
    const double c = std::clamp(coefficient, -kMaxMatrixCoefficient, kMaxMatrixCoefficient);
    return static_cast<int32_t>(c * 16384);
}

bool RowSumIsZero(double sum) {
    return std::fabs(sum) <= kMatrixEpsilon;
}

}  // namespace

void CalcHsbMatrix(const HsbMatrixParams& p, ColorMatrixTables& out) {
    HsbMatrix(p.hue, p.saturation, out.hsb);
    const double* cm = p.colorMatrix ? p.colorMatrix : kIdentity;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            // The camera matrix acts on the pixel first, the hue and saturation matrix on its
            // result.
            for (int j = 0; j < 3; ++j) sum += out.hsb[3 * r + j] * cm[3 * j + k];
            out.q14[3 * r + k] = ToQ14(sum);
        }
    }
    if (p.hardwareIsp && p.hwMatrix) {
        double matrix[9];
        // The hardware gets the limited and truncated Q14 values back as doubles, so it works with
        // the same coefficients as the software path.
        MatrixQ14ToDouble(matrix, out.q14);
        p.hwMatrix(matrix, p.hwMatrixContext);
    }
}

void MatrixQ14ToDouble(double* output, const int32_t* q14) {
    for (int i = 0; i < 9; ++i) output[i] = q14[i] * (1.0 / 16384);
}

void NormaliseMatrixRows(double* m) {
    for (int r = 0; r < 3; ++r) {
        double* row = m + 3 * r;
        const double sum = row[0] + row[1] + row[2];
        if (std::fabs(sum - 1) > 0.01 && !RowSumIsZero(sum)) {
            const double scale = 1 / sum;
            for (int k = 0; k < 3; ++k) row[k] *= scale;
        }
    }
}

HRESULT SetColorMatrix(const double* stored, bool colorMatrixOn, ColorMatrixChoice& out) {
    if (!colorMatrixOn) {
        std::copy(kIdentity, kIdentity + 9, out.matrix);
        out.active = false;
        return S_OK;
    }
    if (!stored || !(stored[0] > kMatrixEpsilon)) return E_INVALIDARG;
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(stored[i])) return E_INVALIDARG;
    }
    // NormaliseMatrixRows would leave such a row unscaled, so it has to be refused beforehand.
    for (int r = 0; r < 3; ++r) {
        if (RowSumIsZero(stored[3 * r] + stored[3 * r + 1] + stored[3 * r + 2]))
            return E_INVALIDARG;
    }
    double m[9];
    std::copy(stored, stored + 9, m);
    NormaliseMatrixRows(m);
    std::copy(m, m + 9, out.matrix);
    out.active = false;
    // Compared after normalising, so a stored matrix of twice the identity ends up inactive.
    for (int i = 0; i < 9; ++i) {
        if (std::fabs(m[i] - kIdentity[i]) > kMatrixEpsilon) out.active = true;
    }
    return S_OK;
}

}  // namespace vandrel
