/*
 * Balances an image in place in three passes: average a rectangle, turn the three means into
 * gains, then map the samples through lookup tables. AwbOnceImage picks the sample type from the
 * bit depth, and Balance runs the passes in that order, stopping before the first write if the
 * rectangle or the gains are unusable. A return of 1 therefore leaves the image untouched.
 */
#include "control/awb_once.h"

#include <algorithm>
#include <vector>

#include "isp/checked_truncate.h"
#include "isp/frame_pitch.h"

namespace vandrel {
namespace {

constexpr double kTinyMean = 1.1920928955078125e-07;

struct Gains {
    bool usable = false;
    double factor[3] = {1, 1, 1};
};

template <typename T>
size_t PitchOf(int width) {
    return sizeof(T) == 2 ? UshortPitch(static_cast<size_t>(width), 3)
                          : BytePitch(static_cast<size_t>(width), 3);
}

template <typename T>
void MeanOf(const T* image, int width, int height, int l, int t, int r, int b, double mean[3]) {
    // The pitch counts samples of T, not bytes, because it is added to a T pointer.
    const size_t pitch = PitchOf<T>(width);
    // A 32-bit sum could overflow after 65,537 full-scale 16-bit samples.
    uint64_t sum[3] = {};
    for (int y = t; y < b; ++y) {
        // The rectangle counts rows from the top but the image is stored bottom-up, so row 0 of a
        // 480-row image is read from stored row 479.
        const T* px =
            image + static_cast<size_t>(height - 1 - y) * pitch + 3 * static_cast<size_t>(l);
        for (int x = l; x < r; ++x, px += 3)
            for (int c = 0; c < 3; ++c) sum[c] += px[c];
    }
    const double n = static_cast<double>(r - l) * static_cast<double>(b - t);
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<double>(sum[c]) / n;
}

// Gains are fixed point with 256 as unity, relative to the middle sample. Means 200, 100, 100 give
// gains 128 and 256; dividing by the smallest, 128, yields factors 1, 2, 2. No factor falls below
// 1, so full-scale samples stay at full scale.
Gains GainsOf(const double s[3]) {
    Gains g;
    const double d2 = (s[2] <= kTinyMean || s[0] <= kTinyMean) ? 1e-10 : s[2];
    const int32_t gain0 = TruncateOrMin(256.0 * s[1] / s[0]);
    const int32_t gain2 = TruncateOrMin(256.0 * s[1] / d2);
    if (gain0 <= 0 || gain2 <= 0) return g;
    // Truncation makes nearly equal means count as equal: 100.1 against 100 still gives 256.
    if (gain0 == 256 && gain2 == 256) return g;
    const double norm = std::min({gain0, gain2, 256});
    g.factor[0] = gain0 / norm;
    g.factor[1] = 256 / norm;
    g.factor[2] = gain2 / norm;
    g.usable = true;
    return g;
}

template <typename T>
void ApplyGains(T* image, int width, int height, const Gains& g, uint32_t maxValue) {
    std::vector<T> table[3];
    for (int c = 0; c < 3; ++c) {
        table[c].resize(size_t{maxValue} + 1);
        for (uint32_t v = 0; v <= maxValue; ++v)
            table[c][v] = static_cast<T>(std::min<double>(g.factor[c] * v, maxValue));
    }
    const size_t pitch = PitchOf<T>(width);
    for (int y = 0; y < height; ++y) {
        T* px = image + static_cast<size_t>(y) * pitch;
        // A 16-bit sample can exceed the stated depth, so it is capped before indexing; at 12
        // bits, 5000 reads entry 4095.
        for (int x = 0; x < width; ++x, px += 3)
            for (int c = 0; c < 3; ++c) px[c] = table[c][std::min<uint32_t>(px[c], maxValue)];
    }
}

template <typename T>
int32_t Balance(T* image, int width, int height, int l, int t, int r, int b, uint32_t maxValue) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, width);
    b = std::min(b, height);
    // An empty rectangle would make MeanOf divide by zero.
    if (l >= r || t >= b) return 1;
    double mean[3];
    MeanOf(image, width, height, l, t, r, b, mean);
    const Gains g = GainsOf(mean);
    if (!g.usable) return 1;
    ApplyGains(image, width, height, g, maxValue);
    return 0;
}

}  // namespace

int32_t AwbOnceImage(void* image, int width, int height, int left, int top, int right, int bottom,
                     int bits) {
    if (!image || width <= 0 || height <= 0 || bits > 16) return 1;
    if (bits <= 8)
        return Balance(static_cast<uint8_t*>(image), width, height, left, top, right, bottom, 255);
    return Balance(static_cast<uint16_t*>(image), width, height, left, top, right, bottom,
                   (1u << bits) - 1);
}

}  // namespace vandrel
