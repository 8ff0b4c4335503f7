#pragma once
// The separable Gaussian blur of the unsharp mask: weights, and the blur over
// images of c samples per pixel with rows padded to a stride.
//
// Sums are formed in integers from the weights quantised to kBlurWeightBits
// fraction bits (summing to exactly 1.0), so every form of the blur gives the
// same result. Near the edges the window is cut to the taps inside the image
// and the result is divided by the weights taken, rounded to nearest; nothing
// is mirrored or repeated.
#include <cstddef>
#include <cstdint>

namespace vandrel {

constexpr int kBlurMaxRadius = 10;
constexpr int kBlurMaxTaps = 2 * kBlurMaxRadius + 1;
constexpr int kBlurWeightBits = 15;

// Gaussian weights of a mask n samples wide (odd, 1 to 21), summing to 1.
void CalcBlurWeights(double* weights, int n);

struct BlurKernel {
    int radius;                     // 1 to 10; the mask is 2 * radius + 1 wide
    uint32_t weight[kBlurMaxTaps];  // Q15, summing to exactly 1 << 15
};

BlurKernel MakeBlurKernel(int radius);

// Blurs channels 0 .. c-1 of every pixel (the caller reads the ones it needs)
// from src into dst through the intermediate image tmp. All three have
// height rows of stride samples; only the first c * width samples of a row
// are read or written. The AVX2 form runs when useAvx2 and the processor has
// it; it gives exactly the plain result.
void BlurUshort(const BlurKernel& kernel, const uint16_t* src, uint16_t* tmp, uint16_t* dst,
                int width, int height, int c, size_t stride, bool useAvx2);
void BlurByte(const BlurKernel& kernel, const uint8_t* src, uint8_t* tmp, uint8_t* dst, int width,
              int height, int c, size_t stride, bool useAvx2);

}  // namespace vandrel
