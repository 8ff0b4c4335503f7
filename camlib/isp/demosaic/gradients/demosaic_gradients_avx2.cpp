// The gradients demosaic of 16-bit samples with 256-bit vectors: eight pixels
// of each site kind of a row at a time, in 32-bit lanes (bytes have their own
// form in 16-bit lanes, demosaic_gradients_byte_avx2.cpp). The terms are the plain form's own
// (gradients_terms.h) on vector values; divisions by the number of chosen
// directions go through single precision, exact here (|quotient| < 2^20, see
// below).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/gradients/gradients_average.h"
#include "isp/demosaic/gradients/gradients_row.h"
#include "isp/demosaic/gradients/gradients_terms.h"

namespace vandrel {
namespace {

using Vec = avx2_lanes::Lanes32;
using avx2_lanes::LoadPair;

// The 5 x 5 neighbourhoods of eight pixels two columns apart: rows -2..2,
// column offsets -2..2, each a vector of the eight pixels' samples.
struct Neighbourhood {
    const Vec (*cells)[5];
    Vec operator()(int dx, int dy) const { return cells[dy + 2][dx + 2]; }
};

// Truncating division by the count of chosen directions (1..8). Single
// precision is exact: a numerator below 2^24 converts exactly, and when the
// quotient is no whole number its rounding error, under |q| 2^-24 < 2^-4, stays
// below the 1/8 that separates it from one.
inline __m256i DivideByCount(__m256i numerator, __m256 count) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), count));
}

// The two interpolated channels of eight pixels of one site kind.
inline void Interpolate(const Neighbourhood& r, bool green, Vec max, Vec& first, Vec& second) {
    gradients_average::Interpolate(r, green, max, first, second, [](Vec x, Vec n) {
        return Vec{DivideByCount(x.v, _mm256_cvtepi32_ps(n.v))};
    });
}

template <typename T>
int Row(const GradientsRow& row) {
    const T* raw = static_cast<const T*>(row.raw);
    T* out = static_cast<T*>(row.out);
    const ptrdiff_t w = row.width;
    const Vec max = Vec::Splat(row.max);
    const int c = row.channels;
    const int otherColour = 2 - row.rowColour;
    int x0 = 2;
    for (; x0 + 15 <= row.width - 3; x0 += 16) {
        // cells[set][dy][dx]: set 0 the pixels x0, x0 + 2, .., set 1 those one to the right.
        Vec cells[2][5][5];
        for (int dy = -2; dy <= 2; ++dy) {
            const T* line = raw + (row.y + dy) * w + x0;
            for (int dx = -2; dx <= 2; ++dx) {
                LoadPair(line + dx, cells[0][dy + 2][dx + 2], cells[1][dy + 2][dx + 2]);
            }
        }
        alignas(32) int32_t first[2][8], second[2][8], centre[2][8];
        for (int set = 0; set < 2; ++set) {
            const bool green = ((x0 + set - row.firstGreen) & 1) == 0;
            const Neighbourhood r{cells[set]};
            Vec f, s;
            Interpolate(r, green, max, f, s);
            _mm256_store_si256(reinterpret_cast<__m256i*>(first[set]), f.v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(second[set]), s.v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(centre[set]), r(0, 0).v);
        }
        for (int i = 0; i < 16; ++i) {
            const int set = i & 1, lane = i >> 1;
            T* px = out + static_cast<ptrdiff_t>(x0 + i) * c;
            const bool green = ((x0 + i - row.firstGreen) & 1) == 0;
            if (green) {
                px[1] = static_cast<T>(centre[set][lane]);
                px[row.rowColour] = static_cast<T>(first[set][lane]);
            } else {
                px[row.rowColour] = static_cast<T>(centre[set][lane]);
                px[1] = static_cast<T>(first[set][lane]);
            }
            px[otherColour] = static_cast<T>(second[set][lane]);
        }
    }
    return x0;
}

}  // namespace

int GradientsRowUshortAvx2(const GradientsRow& row) {
    return Row<uint16_t>(row);
}

}  // namespace vandrel
