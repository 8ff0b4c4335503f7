/*
 * Blurs an image with a Gaussian-like kernel in two one-dimensional passes, rows into the
 * intermediate image and then columns into the destination. Both passes hand their interior to one
 * routine that takes an array of tap pointers, so it does not matter whether the taps are
 * neighbouring pixels or neighbouring rows. Samples whose window crosses the image border take a
 * separate path that divides by the weights actually used. The row pass must finish before the
 * column pass starts, because each output row also needs intermediate rows below it.
 */
#include "isp/filter/usm_blur.h"

#include <algorithm>
#include <cmath>

#include "base/simd_switches.h"
#include "isp/filter/usm_blur_avx2.h"

namespace vandrel {

namespace {

constexpr uint32_t kWeightOne = 1u << kBlurWeightBits;
constexpr uint32_t kWeightHalf = kWeightOne / 2;

// Indexed by n / 2 for widths 1, 3, 5 and 7; only the first n entries of a row are used.
const double kFixedWeights[4][7] = {
    {1},
    {0.25, 0.5, 0.25},
    {0.0625, 0.25, 0.375, 0.25, 0.0625},
    {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125},
};

// Rounded quotient of a window cut by the image edge.
template <typename T>
T RoundedQuotient(uint64_t sum, uint64_t weights) {
    // Adds half the divisor before dividing, in whole numbers: sum 5 over weights 2 gives 12 / 4 =
    // 3. The weights are above zero because the window includes the centre tap.
    return static_cast<T>((2 * sum + weights) / (2 * weights));
}

// Tap j uses weight[j - x + h], so the centre weight stays on pixel x however much is cut. At x =
// 0 with radius 1 the weights 16384 and 8192 remain; samples 100 and 40 give 1966080 / 24576 = 80.
template <typename T>
void HorizontalEdgePixel(const BlurKernel& k, const T* src, T* dst, int x, int width, int c) {
    const int h = k.radius;
    const int j0 = std::max(0, x - h);
    const int j1 = std::min(width - 1, x + h);
    for (int ch = 0; ch < c; ++ch) {
        uint64_t sum = 0;
        uint64_t weights = 0;
        for (int j = j0; j <= j1; ++j) {
            const uint32_t w = k.weight[j - x + h];
            sum += uint64_t{w} * src[j * c + ch];
            weights += w;
        }
        dst[x * c + ch] = RoundedQuotient<T>(sum, weights);
    }
}

template <typename T>
void BlurTaps(const BlurKernel& k, const T* const* taps, T* dst, size_t count) {
    const int n = 2 * k.radius + 1;
    for (size_t i = 0; i < count; ++i) {
        // 32 bits are enough: the weights sum to 2^15, so even with all samples at 65535 the sum
        // plus the rounding half stays below 2^32.
        uint32_t sum = 0;
        for (int t = 0; t < n; ++t) sum += k.weight[t] * taps[t][i];
        dst[i] = static_cast<T>((sum + kWeightHalf) >> kBlurWeightBits);
    }
}

template <typename T>
void InteriorTaps(const BlurKernel& k, const T* const* taps, T* dst, size_t count, bool avx2) {
    if (avx2)
        BlurTapsAvx2(k, taps, dst, count);
    else
        BlurTaps(k, taps, dst, count);
}

template <typename T>
void VerticalEdgeRow(const BlurKernel& k, const T* src, T* dst, int y, int height, size_t count,
                     size_t stride) {
    const int h = k.radius;
    const int j0 = std::max(0, y - h);
    const int j1 = std::min(height - 1, y + h);
    uint64_t weights = 0;
    // The cut is the same for the whole row, so the divisor is formed once.
    for (int j = j0; j <= j1; ++j) weights += k.weight[j - y + h];
    for (size_t i = 0; i < count; ++i) {
        uint64_t sum = 0;
        for (int j = j0; j <= j1; ++j) sum += uint64_t{k.weight[j - y + h]} * src[j * stride + i];
        dst[i] = RoundedQuotient<T>(sum, weights);
    }
}

template <typename T>
void Blur(const BlurKernel& k, const T* src, T* tmp, T* dst, int width, int height, int c,
          size_t stride, bool useAvx2) {
    if (width <= 0 || height <= 0) return;
    const int h = k.radius;
    const bool avx2 = useAvx2 && g_simdAvx2;
    // Starting no earlier than h keeps narrow images from doing pixels twice: with h = 5 and width
    // 8 the first loop takes 0 to 4 and the second 5 to 7.
    const int xInteriorEnd = std::max(h, width - h);

    for (int y = 0; y < height; ++y) {
        const T* s = src + y * stride;
        T* d = tmp + y * stride;
        for (int x = 0; x < std::min(h, width); ++x) HorizontalEdgePixel(k, s, d, x, width, c);
        for (int x = xInteriorEnd; x < width; ++x) HorizontalEdgePixel(k, s, d, x, width, c);
        if (width > 2 * h) {
            const T* taps[kBlurMaxTaps];
            // Each tap is the same row shifted by one more whole pixel, which keeps channels
            // aligned. Output starts at pixel h, and the last tap ends exactly at the row's last
            // sample.
            for (int t = 0; t <= 2 * h; ++t) taps[t] = s + t * c;
            InteriorTaps(k, taps, d + h * c, static_cast<size_t>(width - 2 * h) * c, avx2);
        }
    }

    const size_t count = static_cast<size_t>(width) * c;
    const T* rows[kBlurMaxTaps];
    for (int y = 0; y < height; ++y) {
        T* d = dst + y * stride;
        // When height is at most 2 * h, all rows take this path.
        if (y < h || y >= height - h) {
            VerticalEdgeRow(k, tmp, d, y, height, count, stride);
            continue;
        }
        for (int t = 0; t <= 2 * h; ++t) rows[t] = tmp + (y - h + t) * stride;
        InteriorTaps(k, rows, d, count, avx2);
    }
}

}  // namespace

void CalcBlurWeights(double* weights, int n) {
    if (n <= 7) {
        const double* row = kFixedWeights[n / 2];
        std::copy(row, row + n, weights);
    } else {
        // Wider masks derive sigma from their width: n = 9 has centre 4 and sigma 1.7.
        const double c = (n - 1) * 0.5;
        const double sigma = (c - 1) * 0.3 + 0.8;
        for (int i = 0; i < n; ++i) weights[i] = std::exp(-(i - c) * (i - c) / (2 * sigma * sigma));
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += weights[i];
    for (int i = 0; i < n; ++i) weights[i] /= sum;
}

BlurKernel MakeBlurKernel(int radius) {
    BlurKernel k{};
    // The clamp keeps the tap count within the fixed arrays here and in the kernel.
    k.radius = std::clamp(radius, 1, kBlurMaxRadius);
    const int n = 2 * k.radius + 1;
    double w[kBlurMaxTaps];
    CalcBlurWeights(w, n);
    uint32_t total = 0;
    for (int i = 0; i < n; ++i) {
        k.weight[i] = static_cast<uint32_t>(std::lround(w[i] * kWeightOne));
        total += k.weight[i];
    }
    // The rounding error goes to the centre tap, keeping the kernel symmetric
    // and its sum exactly one.
    k.weight[k.radius] += kWeightOne - total;
    return k;
}

// The three images must not overlap, since both passes read neighbours while writing their output.
void BlurUshort(const BlurKernel& kernel, const uint16_t* src, uint16_t* tmp, uint16_t* dst,
                int width, int height, int c, size_t stride, bool useAvx2) {
    Blur(kernel, src, tmp, dst, width, height, c, stride, useAvx2);
}

void BlurByte(const BlurKernel& kernel, const uint8_t* src, uint8_t* tmp, uint8_t* dst, int width,
              int height, int c, size_t stride, bool useAvx2) {
    Blur(kernel, src, tmp, dst, width, height, c, stride, useAvx2);
}

}  // namespace vandrel
