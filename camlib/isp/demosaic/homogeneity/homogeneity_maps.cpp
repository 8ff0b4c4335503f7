/*
 * For two candidate images given as one luma and two chroma samples per pixel, counts how many of
 * a pixel's four direct neighbours look like it in the same candidate. The tolerances adapt to the
 * pixel: the larger horizontal difference in the first candidate or the larger vertical one in the
 * second, whichever is less. Measure does this in one pass, zeroing the counts, then running the
 * vector forms if asked and the scalar loop for the columns they leave. Limits and Counts split
 * the work in two, with the limits kept in arrays between them, and give the same counts. A frame
 * of two pixels along each edge has no measurements.
 */
#include "isp/demosaic/homogeneity/homogeneity_maps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/simd_switches.h"

namespace vandrel {

namespace {

// View of interleaved pixels; pitch is in samples, not bytes, and the data is not owned.
template <typename T>
struct YccImage {
    const T* data;
    size_t pitch;
    int channels;
    const T* At(int x, int y) const {
        return data + pitch * static_cast<size_t>(y) + static_cast<size_t>(x) * channels;
    }
};

// Samples are widened to int before subtracting, so the difference cannot wrap.
template <typename T>
inline int LumaDistance(const T* a, const T* b) {
    return std::abs(int{a[0]} - int{b[0]});
}

// Squared to avoid a root for each neighbour. Two 16-bit differences of 65535 give 8589672450,
// beyond 32 bits, hence int64_t.
template <typename T>
inline int64_t ChromaDistance2(const T* a, const T* b) {
    const int64_t cb = int{a[1]} - int{b[1]};
    const int64_t cr = int{a[2]} - int{b[2]};
    return cb * cb + cr * cr;
}

// Writes the interior entries of both limit arrays, indexed by pixel as y * width + x, and leaves
// the two-pixel frame untouched; Counts skips the same frame.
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
            // If the horizontal candidate differs by 5 and 9 and the vertical one by 4 and 6, the
            // limit is min(9, 6) = 6. The chroma limit is chosen separately and may come from the
            // other candidate.
            const int luma = std::min(std::max(LumaDistance(left, ph), LumaDistance(right, ph)),
                                      std::max(LumaDistance(up, pv), LumaDistance(down, pv)));
            const int64_t chroma =
                std::min(std::max(ChromaDistance2(left, ph), ChromaDistance2(right, ph)),
                         std::max(ChromaDistance2(up, pv), ChromaDistance2(down, pv)));
            const size_t i = static_cast<size_t>(y) * width + x;
            lumaLimits[i] = static_cast<T>(luma);
            // The root is cut to a whole number, at most 92680 for 16-bit samples, so it fits
            // where the square would not.
            chromaLimits[i] = static_cast<uint32_t>(std::sqrt(static_cast<double>(chroma)));
        }
    }
}

template <typename T>
inline bool Within(const T* p, const T* q, int lumaLimit, int64_t chromaLimit2) {
    return LumaDistance(q, p) <= lumaLimit && ChromaDistance2(q, p) <= chromaLimit2;
}

// Second half of the two-step form: needs the limits that Limits wrote for the same images, width
// and height.
template <typename T>
void Counts(const T* yccH, const T* yccV, const T* lumaLimits, const uint32_t* chromaLimits,
            int width, int height, uint8_t* countsH, uint8_t* countsV, int channels) {
    const size_t pixels = static_cast<size_t>(width) * height;
    // Clears the frame too, which the loops below do not reach.
    std::memset(countsH, 0, pixels);
    std::memset(countsV, 0, pixels);
    const size_t pitch = static_cast<size_t>(width) * channels;
    const YccImage<T> h{yccH, pitch, channels}, v{yccV, pitch, channels};
    const ptrdiff_t step[4] = {static_cast<ptrdiff_t>(pitch), channels, -channels,
                               -static_cast<ptrdiff_t>(pitch)};
    for (int y = 2; y <= height - 3; ++y) {
        for (int x = 2; x <= width - 3; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int lumaLimit = lumaLimits[i];
            // Squaring the cut root can give less than the distance it came from: 10 becomes 3,
            // then 9, so a neighbour at distance 10 fails. MeasureRow rounds the same way and the
            // two must stay in step.
            const int64_t chromaLimit2 = int64_t{chromaLimits[i]} * chromaLimits[i];
            const T* ph = h.At(x, y);
            const T* pv = v.At(x, y);
            int countH = 0, countV = 0;
            // Both candidates are tested against all four neighbours with the same limits, though
            // each contributed one direction to them.
            for (ptrdiff_t s : step) {
                countH += Within(ph, ph + s, lumaLimit, chromaLimit2);
                countV += Within(pv, pv + s, lumaLimit, chromaLimit2);
            }
            countsH[i] = static_cast<uint8_t>(countH);
            countsV[i] = static_cast<uint8_t>(countV);
        }
    }
}

// Squared chroma distances fit 32 bits for bytes, not for 16-bit samples.
template <typename T>
using Distance2 = typename std::conditional<sizeof(T) == 1, int32_t, int64_t>::type;

// One interior row from column xBegin on; rowH and rowV point at image row y.
template <typename T>
void MeasureRow(const T* rowH, const T* rowV, ptrdiff_t pitch, int width, int channels, int xBegin,
                uint8_t* outH, uint8_t* outV) {
    using D = Distance2<T>;
    // Neighbours below, right, left, above.
    const ptrdiff_t step[4] = {pitch, channels, -channels, -pitch};
    // The order of the offsets matters here: the limits below pick distances by index. Rows y - 1
    // and y + 1 must be present in the buffers.
    for (int x = xBegin; x <= width - 3; ++x) {
        const T* ph = rowH + x * channels;
        const T* pv = rowV + x * channels;
        int lumaH[4], lumaV[4];
        D chromaH[4], chromaV[4];
        for (int k = 0; k < 4; ++k) {
            const T* qh = ph + step[k];
            const T* qv = pv + step[k];
            lumaH[k] = std::abs(int{qh[0]} - int{ph[0]});
            lumaV[k] = std::abs(int{qv[0]} - int{pv[0]});
            const D bh = int{qh[1]} - int{ph[1]}, rh = int{qh[2]} - int{ph[2]};
            const D bv = int{qv[1]} - int{pv[1]}, rv = int{qv[2]} - int{pv[2]};
            chromaH[k] = bh * bh + rh * rh;
            chromaV[k] = bv * bv + rv * rv;
        }
        // Horizontal candidate: right (1) and left (2); vertical: below (0), above (3).
        const int lumaLimit = std::min(std::max(lumaH[1], lumaH[2]), std::max(lumaV[0], lumaV[3]));
        const D chroma2 =
            std::min(std::max(chromaH[1], chromaH[2]), std::max(chromaV[0], chromaV[3]));
        // A double holds any of these squared distances exactly. The root is cut as in Limits, so
        // both forms agree.
        const D root = static_cast<D>(std::sqrt(static_cast<double>(chroma2)));
        const D chromaLimit2 = root * root;
        int countH = 0, countV = 0;
        for (int k = 0; k < 4; ++k) {
            // Both tests without a branch: the outcomes follow the image, not a pattern.
            countH += (lumaH[k] <= lumaLimit) & (chromaH[k] <= chromaLimit2);
            countV += (lumaV[k] <= lumaLimit) & (chromaV[k] <= chromaLimit2);
        }
        outH[x] = static_cast<uint8_t>(countH);
        outV[x] = static_cast<uint8_t>(countV);
    }
}

// The widest form the processor has, then the 256-bit one for what is left.
int VectorRow(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch, int width, uint8_t* outH,
              uint8_t* outV) {
    // Without the 512-bit form the 256-bit one starts at column 2, the first interior column. Each
    // form returns the column where the next continues.
    const int x = g_simdAvx512Vbmi
                      ? MeasureHomogeneityRowUshortAvx512(rowH, rowV, pitch, width, outH, outV)
                      : 2;
    return MeasureHomogeneityRowUshortAvx2(rowH, rowV, pitch, width, outH, outV, x);
}
int VectorRow(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch, int width, uint8_t* outH,
              uint8_t* outV) {
    const int x = g_simdAvx512Vbmi
                      ? MeasureHomogeneityRowByteAvx512(rowH, rowV, pitch, width, outH, outV)
                      : 2;
    return MeasureHomogeneityRowByteAvx2(rowH, rowV, pitch, width, outH, outV, x);
}

// Handles image rows yBegin .. yEnd - 1, cut to the image; the defaults cover the whole of it. Row
// 0 of all four buffers is image row firstRow, which may be negative: with firstRow -3, image row
// 0 lies in buffer row 3.
template <typename T>
void Measure(const T* yccH, const T* yccV, int width, int height, uint8_t* countsH,
             uint8_t* countsV, int channels, bool vector = false, int yBegin = 0,
             int yEnd = INT_MAX, int firstRow = 0) {
    yBegin = std::max(yBegin, 0);
    yEnd = std::min(yEnd, height);
    if (yBegin >= yEnd) return;
    // The offset is unsigned, so firstRow must not lie above the clamped yBegin in value.
    const size_t from = static_cast<size_t>(width) * (yBegin - firstRow);
    const size_t pixels = static_cast<size_t>(width) * (yEnd - yBegin);
    // Frame cells need real zeros, as the 3x3 sums of the choice read one pixel outside the
    // interior, and a reused window still holds counts of earlier rows.
    std::memset(countsH + from, 0, pixels);
    std::memset(countsV + from, 0, pixels);
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(width) * channels;
    // Images under five pixels high have no interior row and keep zero counts.
    for (int y = std::max(yBegin, 2); y <= std::min(yEnd - 1, height - 3); ++y) {
        const T* rowH = yccH + pitch * (y - firstRow);
        const T* rowV = yccV + pitch * (y - firstRow);
        uint8_t* outH = countsH + static_cast<size_t>(y - firstRow) * width;
        uint8_t* outV = countsV + static_cast<size_t>(y - firstRow) * width;
        // The scalar loop finishes the row from x, or does all of it from column 2.
        const int x = vector ? VectorRow(rowH, rowV, pitch, width, outH, outV) : 2;
        MeasureRow(rowH, rowV, pitch, width, channels, x, outH, outV);
    }
}

}  // namespace

// Whole image in scalar code, for any channel count of at least three.
void MeasureHomogeneityUshort(const uint16_t* yccH, const uint16_t* yccV, int width, int height,
                              uint8_t* countsH, uint8_t* countsV, int channels) {
    Measure(yccH, yccV, width, height, countsH, countsV, channels);
}

void MeasureHomogeneityByte(const uint8_t* yccH, const uint8_t* yccV, int width, int height,
                            uint8_t* countsH, uint8_t* countsV, int channels) {
    Measure(yccH, yccV, width, height, countsH, countsV, channels);
}

void MeasureHomogeneityUshortTier(SimdTier tier, const uint16_t* yccH, const uint16_t* yccV,
                                  int width, int height, uint8_t* countsH, uint8_t* countsV,
                                  int channels, int maxSample) {
    // The vector forms take no channel count and expect packed 3-sample pixels. Up to 32767, a
    // difference of two samples fits a signed 16-bit word; above that the scalar loop does the
    // whole row.
    const bool vector = tier == SimdTier::Avx2 && channels == 3 && maxSample <= 32767;
    Measure(yccH, yccV, width, height, countsH, countsV, channels, vector);
}

void MeasureHomogeneityByteTier(SimdTier tier, const uint8_t* yccH, const uint8_t* yccV, int width,
                                int height, uint8_t* countsH, uint8_t* countsV, int channels) {
    // Bytes need no sample limit, since their differences stay within -255 .. 255.
    Measure(yccH, yccV, width, height, countsH, countsV, channels,
            tier == SimdTier::Avx2 && channels == 3);
}

// Form for bands: writes counts of rows yBegin .. yEnd - 1 alone, but reads one more image row on
// either side, which the caller must have filled first.
void MeasureHomogeneityUshortTierRows(SimdTier tier, const uint16_t* yccH, const uint16_t* yccV,
                                      int width, int height, uint8_t* countsH, uint8_t* countsV,
                                      int channels, int maxSample, int yBegin, int yEnd,
                                      int firstRow) {
    const bool vector = tier == SimdTier::Avx2 && channels == 3 && maxSample <= 32767;
    Measure(yccH, yccV, width, height, countsH, countsV, channels, vector, yBegin, yEnd, firstRow);
}

void MeasureHomogeneityByteTierRows(SimdTier tier, const uint8_t* yccH, const uint8_t* yccV,
                                    int width, int height, uint8_t* countsH, uint8_t* countsV,
                                    int channels, int yBegin, int yEnd, int firstRow) {
    Measure(yccH, yccV, width, height, countsH, countsV, channels,
            tier == SimdTier::Avx2 && channels == 3, yBegin, yEnd, firstRow);
}

// The limits come out as a luma difference and an unsquared chroma distance;
// CountHomogeneityUshort squares the latter itself.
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
