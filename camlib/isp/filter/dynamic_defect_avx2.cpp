#include "isp/filter/dynamic_defect_avx2.h"

#include <immintrin.h>

namespace vandrel {

namespace {

inline __m256i Load8(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

inline __m256i Load8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Eight samples are tested at once against the row as it stands. Hot pixels are
// rare: when one of the eight is hot, the samples before it are final, the
// first hot one is replaced (its left neighbour was final), and the scan goes on
// right after it, so every later sample sees the corrected value as in a plain
// raster scan.
template <typename T>
void DefectRow(const DefectRule& rule, T* row, const T* up, const T* down, size_t begin, size_t end,
               int c) {
    const __m256 gain = _mm256_set1_ps(rule.gain);
    // Lanes of a fourth channel, by the channel of lane 0.
    const __m256i fourth[4] = {
        _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1),
        _mm256_setr_epi32(0, 0, -1, 0, 0, 0, -1, 0),
        _mm256_setr_epi32(0, -1, 0, 0, 0, -1, 0, 0),
        _mm256_setr_epi32(-1, 0, 0, 0, -1, 0, 0, 0),
    };
    size_t i = begin;
    while (i + 8 <= end) {
        const __m256i s = Load8(row + i);
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(Load8(up + i), Load8(row + i - c)),
                                             _mm256_add_epi32(Load8(row + i + c), Load8(down + i)));
        const __m256i mean = _mm256_srli_epi32(sum, 2);
        const __m256i limit = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(mean), gain));
        __m256i hot = _mm256_cmpgt_epi32(s, limit);
        if (c == 4) hot = _mm256_andnot_si256(fourth[i & 3], hot);
        const unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hot)));
        if (bits == 0) {
            i += 8;
            continue;
        }
        const size_t j = i + static_cast<size_t>(__builtin_ctz(bits));
        const int v = rule.Test(row[j], up[j], row[j - c], row[j + c], down[j]);
        if (v >= 0) row[j] = static_cast<T>(v);
        i = j + 1;
    }
    for (; i < end; ++i) {
        if (c == 4 && (i & 3) == 3) continue;
        const int v = rule.Test(row[i], up[i], row[i - c], row[i + c], down[i]);
        if (v >= 0) row[i] = static_cast<T>(v);
    }
}

}  // namespace

void DefectRowAvx2(const DefectRule& rule, uint16_t* row, const uint16_t* up, const uint16_t* down,
                   size_t begin, size_t end, int c) {
    DefectRow(rule, row, up, down, begin, end, c);
}

void DefectRowAvx2(const DefectRule& rule, uint8_t* row, const uint8_t* up, const uint8_t* down,
                   size_t begin, size_t end, int c) {
    DefectRow(rule, row, up, down, begin, end, c);
}

}  // namespace vandrel
