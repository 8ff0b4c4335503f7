/*
 * Counts, for two versions of an image, how many of each pixel's four direct neighbours are close
 * to it in luma and chroma. The limits have to be computed first: they give each pixel one
 * tolerance for luma and one for chroma, taken from horizontal neighbours in yccH and vertical
 * ones in yccV. The counting pass then tests both images against these shared limits and writes a
 * count map for each. Rows are unpadded, and both passes skip a border of two pixels.
 */
#include "isp/homogeneity_maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vandrel {

namespace {

template <typename T>
struct YccImage {
    const T* data;
    size_t pitch;
    int channels;
    const T* At(int x, int y) const {
        return data + pitch * static_cast<size_t>(y) + static_cast<size_t>(x) * channels;
    }
};

template <typename T>
inline int LumaDistance(const T* a, const T* b) {
    return std::abs(int{a[0]} - int{b[0]});
}

// Works in 64 bits because with 16-bit samples the sum can reach 2 * 65535^2, about 8.6e9.
template <typename T>
inline int64_t ChromaDistance2(const T* a, const T* b) {
    const int64_t cb = int{a[1]} - int{b[1]};
    const int64_t cr = int{a[2]} - int{b[2]};
    return cb * cb + cr * cr;
}

template <typename T>
void Limits(const T* yccH, const T* yccV, int width, int height, T* lumaLimits,
            uint32_t* chromaLimits, int channels) {
    const size_t pitch = static_cast<size_t>(width) * channels;
    const YccImage<T> h{yccH, pitch, channels}, v{yccV, pitch, channels};
    for (int y = 2; y <= height - 3; ++y) {
        for (int x = 2; x <= width - 3; ++x) {
            const T* ph = h.At(x, y);
            const T* pv = v.At(x, y);
            const T* left = h.At(x - 1, y);
            const T* right = h.At(x + 1, y);
            const T* up = v.At(x, y - 1);
            const T* down = v.At(x, y + 1);
            // Takes the larger difference in each direction, then the smaller of the two.
            // Horizontal differences 5 and 9 with vertical 4 and 6 give min(9, 6) = 6.
            const int luma = std::min(std::max(LumaDistance(left, ph), LumaDistance(right, ph)),
                                      std::max(LumaDistance(up, pv), LumaDistance(down, pv)));
            const int64_t chroma =
                std::min(std::max(ChromaDistance2(left, ph), ChromaDistance2(right, ph)),
                         std::max(ChromaDistance2(up, pv), ChromaDistance2(down, pv)));
            const size_t i = static_cast<size_t>(y) * width + x;
            lumaLimits[i] = static_cast<T>(luma);
            // The root fits in 32 bits but loses its fraction: a squared distance of 10 is kept as
            // 3, and Counts then compares against 9.
            chromaLimits[i] = static_cast<uint32_t>(std::sqrt(static_cast<double>(chroma)));
        }
    }
}

template <typename T>
inline bool Within(const T* p, const T* q, int lumaLimit, int64_t chromaLimit2) {
    return LumaDistance(q, p) <= lumaLimit && ChromaDistance2(q, p) <= chromaLimit2;
}

template <typename T>
void Counts(const T* yccH, const T* yccV, const T* lumaLimits, const uint32_t* chromaLimits,
            int width, int height, uint8_t* countsH, uint8_t* countsV, int channels) {
    const size_t pixels = static_cast<size_t>(width) * height;
    // The loops below skip the border, so its counts come from this clearing; an image under 5
    // pixels wide or high gets zeros throughout. Limits does no such clearing and leaves the
    // border of its maps unwritten.
    std::memset(countsH, 0, pixels);
    std::memset(countsV, 0, pixels);
    const size_t pitch = static_cast<size_t>(width) * channels;
    const YccImage<T> h{yccH, pitch, channels}, v{yccV, pitch, channels};
    // Offsets, in samples, to the pixels below, right, left and above.
    const ptrdiff_t step[4] = {static_cast<ptrdiff_t>(pitch), channels, -channels,
                               -static_cast<ptrdiff_t>(pitch)};
    for (int y = 2; y <= height - 3; ++y) {
        for (int x = 2; x <= width - 3; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int lumaLimit = lumaLimits[i];
            // Widened before multiplying: a limit from 16-bit samples can reach 92680, whose
            // square needs more than 32 bits.
            const int64_t chromaLimit2 = int64_t{chromaLimits[i]} * chromaLimits[i];
            const T* ph = h.At(x, y);
            const T* pv = v.At(x, y);
            int countH = 0, countV = 0;
            for (ptrdiff_t s : step) {
                // Each test adds 0 or 1, so a count runs from 0 to 4. A difference equal to the
                // limit still passes.
                countH += Within(ph, ph + s, lumaLimit, chromaLimit2);
                countV += Within(pv, pv + s, lumaLimit, chromaLimit2);
            }
            countsH[i] = static_cast<uint8_t>(countH);
            countsV[i] = static_cast<uint8_t>(countV);
        }
    }
}

}  // namespace

void HomogeneityLimitsUshort(const uint16_t* yccH, const uint16_t* yccV, int width, int height,
                             uint16_t* lumaLimits, uint32_t* chromaLimits, int channels) {
    Limits(yccH, yccV, width, height, lumaLimits, chromaLimits, channels);
}

void HomogeneityLimitsByte(const uint8_t* yccH, const uint8_t* yccV, int width, int height,
                           uint8_t* lumaLimits, uint32_t* chromaLimits, int channels) {
    Limits(yccH, yccV, width, height, lumaLimits, chromaLimits, channels);
}

void CountHomogeneityUshort(const uint16_t* yccH, const uint16_t* yccV, const uint16_t* lumaLimits,
                            const uint32_t* chromaLimits, int width, int height, uint8_t* countsH,
                            uint8_t* countsV, int channels) {
    Counts(yccH, yccV, lumaLimits, chromaLimits, width, height, countsH, countsV, channels);
}

void CountHomogeneityByte(const uint8_t* yccH, const uint8_t* yccV, const uint8_t* lumaLimits,
                          const uint32_t* chromaLimits, int width, int height, uint8_t* countsH,
                          uint8_t* countsV, int channels) {
    Counts(yccH, yccV, lumaLimits, chromaLimits, width, height, countsH, countsV, channels);
}

}  // namespace vandrel
