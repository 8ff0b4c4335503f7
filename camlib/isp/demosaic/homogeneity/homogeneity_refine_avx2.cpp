// The homogeneity method's refinement with 256-bit vectors. Each pixel reads
// its refined left neighbour, so the pass is sequential along a row, but
// seven of the eight neighbours of the red and blue medians (and three of the
// four nearer ones) are known before the row starts: blocks of pixels sort
// those seven with vectors, eight pixels at a time, and a short scalar step
// per pixel puts the left neighbour in. With s2 <= s3 <= s4 the middle three
// of the seven sorted values, the middle two of the eight are
// clamp(left, s2, s3) and clamp(left, s3, s4).
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_shuffles.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

constexpr int kBlock = 64;             // pixels sorted ahead of the scalar step
constexpr int kLine = kBlock + 2 + 8;  // one neighbour each side, a vector of slack

// The colour differences (first channel less green, third less green) of a
// row's pixels from column x0 - 1 on, kLine entries (zero past `count`).
struct Differences {
    alignas(32) int32_t first[kLine];
    alignas(32) int32_t third[kLine];
};

using homogeneity_shuffles::GatherPlane;
using homogeneity_shuffles::LoadPixels;

// Channel `plane` of eight 3-sample pixels (three chunks) in 32-bit lanes.
VANDREL_INLINE __m256i PlaneOf(const __m128i (&chunks)[3], int plane) {
    return _mm256_cvtepu16_epi32(GatherPlane(chunks, plane));
}

// Eight pixels at a time where they are whole pixels of 3 16-bit samples.
int LoadDifferencesVector(const uint16_t* p, ptrdiff_t c, int count, Differences& d) {
    if (c != 3) return 0;
    int j = 0;
    for (; j + 8 <= count; j += 8, p += 24) {
        __m128i chunks[3];
        LoadPixels(p, chunks);
        const __m256i green = PlaneOf(chunks, 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d.first + j),
                           _mm256_sub_epi32(PlaneOf(chunks, 0), green));
        _mm256_store_si256(reinterpret_cast<__m256i*>(d.third + j),
                           _mm256_sub_epi32(PlaneOf(chunks, 2), green));
    }
    return j;
}
int LoadDifferencesVector(const uint8_t*, ptrdiff_t, int, Differences&) {
    return 0;
}

template <typename T>
void LoadDifferences(const T* row, ptrdiff_t c, int x0, int count, Differences& d) {
    const T* from = row + static_cast<ptrdiff_t>(x0 - 1) * c;
    const int done = LoadDifferencesVector(from, c, count, d);
    const T* p = from + static_cast<ptrdiff_t>(done) * c;
    for (int j = done; j < count; ++j, p += c) {
        d.first[j] = int{p[0]} - int{p[1]};
        d.third[j] = int{p[2]} - int{p[1]};
    }
    for (int j = count; j < kLine; ++j) d.first[j] = d.third[j] = 0;
}

// What the step per pixel needs, pixel by pixel as pairs (first channel's
// value, third channel's value): the middle three of the seven sorted
// neighbours, and the least, greatest and sum of the three nearer ones
// (above, right, below).
struct Sorted {
    alignas(32) int32_t s2[2 * kBlock];
    alignas(32) int32_t s3[2 * kBlock];
    alignas(32) int32_t s4[2 * kBlock];
    alignas(32) int32_t nearLow[2 * kBlock];
    alignas(32) int32_t nearHigh[2 * kBlock];
    alignas(32) int32_t nearSum[2 * kBlock];
};

VANDREL_INLINE __m256i Load(const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VANDREL_INLINE void Exchange(__m256i& a, __m256i& b) {
    const __m256i lo = _mm256_min_epi32(a, b);
    b = _mm256_max_epi32(a, b);
    a = lo;
}

// Eight pixels of both channels side by side, in pixel order, from entry 2j on.
VANDREL_INLINE void PutPairs(int32_t* to, int j, __m256i first, __m256i third) {
    const __m256i lo = _mm256_unpacklo_epi32(first, third);  // pixels 0, 1 | 4, 5
    const __m256i hi = _mm256_unpackhi_epi32(first, third);  // pixels 2, 3 | 6, 7
    auto* q = reinterpret_cast<__m256i*>(to + 2 * j);
    _mm256_store_si256(q, _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_store_si256(q + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
}

struct SevenSorted {
    __m256i s2, s3, s4, nearLow, nearHigh, nearSum;
};

// Pixels j .. j + 7 of the block of one channel (array entry j + 1 is pixel
// j's column).
VANDREL_INLINE SevenSorted SortSeven(const int32_t* above, const int32_t* mid, const int32_t* below,
                                     int j) {
    __m256i v0 = Load(above + j), v1 = Load(above + j + 1), v2 = Load(above + j + 2);
    __m256i v3 = Load(mid + j + 2), v4 = Load(below + j), v5 = Load(below + j + 1);
    __m256i v6 = Load(below + j + 2);
    SevenSorted out;
    // Above, right and below, before the network moves them.
    out.nearLow = _mm256_min_epi32(_mm256_min_epi32(v1, v3), v5);
    out.nearHigh = _mm256_max_epi32(_mm256_max_epi32(v1, v3), v5);
    out.nearSum = _mm256_add_epi32(_mm256_add_epi32(v1, v3), v5);
    // A sorting network of seven: 16 exchanges in six layers.
    Exchange(v0, v6), Exchange(v2, v3), Exchange(v4, v5);
    Exchange(v0, v2), Exchange(v1, v4), Exchange(v3, v6);
    Exchange(v0, v1), Exchange(v2, v5), Exchange(v3, v4);
    Exchange(v1, v2), Exchange(v4, v6);
    Exchange(v2, v3), Exchange(v4, v5);
    Exchange(v1, v2), Exchange(v3, v4), Exchange(v5, v6);
    out.s2 = v2;
    out.s3 = v3;
    out.s4 = v4;
    return out;
}

// x / 2 truncated toward zero.
VANDREL_INLINE __m128i Half(__m128i x) {
    return _mm_srai_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 31)), 1);
}

VANDREL_INLINE __m128i Pair(const int32_t* p, int j) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * j));
}

struct BlockWork {
    Differences above, mid, below;
    Sorted sorted;
};

// The sorting of the block's pixels, eight at a time, for both channels.
void SortBlock(BlockWork& w, int n) {
    Sorted& s = w.sorted;
    for (int j = 0; j < n; j += 8) {
        const SevenSorted f = SortSeven(w.above.first, w.mid.first, w.below.first, j);
        const SevenSorted t = SortSeven(w.above.third, w.mid.third, w.below.third, j);
        PutPairs(s.s2, j, f.s2, t.s2);
        PutPairs(s.s3, j, f.s3, t.s3);
        PutPairs(s.s4, j, f.s4, t.s4);
        PutPairs(s.nearLow, j, f.nearLow, t.nearLow);
        PutPairs(s.nearHigh, j, f.nearHigh, t.nearHigh);
        PutPairs(s.nearSum, j, f.nearSum, t.nearSum);
    }
}

// The step per pixel, both channels in lanes 0 and 1; `left` holds the left
// neighbour's refined differences and becomes this pixel's.
template <typename T>
VANDREL_INLINE void RefinePixel(const Sorted& s, int j, T* p, __m128i& left, __m128i top) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s3 = Pair(s.s3, j);
    // The middle two of the eight: clamp(left, s2, s3) and clamp(left, s3, s4).
    const __m128i low = _mm_max_epi32(Pair(s.s2, j), _mm_min_epi32(left, s3));
    const __m128i high = _mm_max_epi32(s3, _mm_min_epi32(left, Pair(s.s4, j)));
    const __m128i g = _mm_set1_epi32(p[1]);
    const __m128i outer =
        _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(g, Half(_mm_add_epi32(low, high))), zero), top);
    // The nearer medians of the negated differences are the negated medians,
    // as the mean of the middle two truncates symmetrically.
    const __m128i nearer =
        Half(_mm_sub_epi32(_mm_add_epi32(Pair(s.nearSum, j), left),
                           _mm_add_epi32(_mm_min_epi32(Pair(s.nearLow, j), left),
                                         _mm_max_epi32(Pair(s.nearHigh, j), left))));
    const __m128i terms = _mm_sub_epi32(outer, nearer);
    const __m128i sum = _mm_add_epi32(terms, _mm_shuffle_epi32(terms, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128i green = _mm_shuffle_epi32(_mm_min_epi32(_mm_max_epi32(Half(sum), zero), top),
                                            _MM_SHUFFLE(0, 0, 0, 0));
    left = _mm_sub_epi32(outer, green);
    p[0] = static_cast<T>(_mm_cvtsi128_si32(outer));
    p[1] = static_cast<T>(_mm_cvtsi128_si32(green));
    p[2] = static_cast<T>(_mm_extract_epi32(outer, 1));
}

// One row of the call: its span, how far it has gone, its left neighbour's
// differences and the block in hand.
template <typename T>
struct RowState {
    const T* above;
    T* mid;
    const T* below;
    int cursor;  // the first column not yet refined
    int stop;    // one past the span's last column
    int n;       // pixels of the block in hand (0: none this step)
    __m128i left;
    BlockWork work;
};

// The block of row r may start when the row above has refined every column
// of its span that the block reads (up to one past the block's last column).
template <typename T>
bool BlockReady(const RowState<T>* states, int r, int n) {
    if (r == 0) return true;
    const RowState<T>& up = states[r - 1];
    const int need = std::min(states[r].cursor + n, up.stop - 1);
    return up.cursor > need;
}

// The step per pixel over the blocks in hand, the rows' pixels in turn so
// that their chains of left neighbours overlap. The rows' count is fixed here
// so that each chain's left neighbour stays in a register: through memory,
// every pixel would wait for a store to reach the next load.
template <int Rows, typename T>
VANDREL_INLINE void StepRows(RowState<T>* states, int longest, ptrdiff_t c, __m128i top) {
    static_assert(Rows >= 1 && Rows <= RefineSpans::kMaxRows, "rows of one call");
    __m128i left[Rows];
    T* pixel[Rows];
    int n[Rows];
    for (int r = 0; r < Rows; ++r) {
        left[r] = states[r].left;
        n[r] = states[r].n;
        pixel[r] = states[r].mid + static_cast<ptrdiff_t>(states[r].cursor) * c;
    }
    for (int j = 0; j < longest; ++j) {
#pragma GCC unroll 4
        for (int r = 0; r < Rows; ++r) {
            if (j < n[r]) {
                RefinePixel(states[r].work.sorted, j, pixel[r], left[r], top);
                pixel[r] += c;
            }
        }
    }
    for (int r = 0; r < Rows; ++r) states[r].left = left[r];
}

template <typename T>
void RefineRows(T* const* rows, int count, const int* begin, const int* end, int width, int c,
                int max) {
    RowState<T> states[RefineSpans::kMaxRows];
    for (int r = 0; r < count; ++r) {
        RowState<T>& s = states[r];
        s.above = rows[r];
        s.mid = rows[r + 1];
        s.below = rows[r + 2];
        s.cursor = std::max(begin[r], 2);
        s.stop = std::max(std::min(end[r], width - 2), s.cursor);
        s.n = 0;
        s.left = _mm_setzero_si128();
        if (s.cursor == s.stop) continue;
        // Column cursor - 1: refined already, or column 1, which this pass leaves.
        const T* start = s.mid + static_cast<ptrdiff_t>(s.cursor - 1) * c;
        s.left = _mm_setr_epi32(int{start[0]} - int{start[1]}, int{start[2]} - int{start[1]}, 0, 0);
    }
    const __m128i top = _mm_set1_epi32(max);
    for (;;) {
        // The blocks of this step, chosen before any row moves on.
        int longest = 0;
        for (int r = 0; r < count; ++r) {
            RowState<T>& s = states[r];
            const int n = std::min(kBlock, s.stop - s.cursor);
            s.n = n > 0 && BlockReady(states, r, n) ? n : 0;
            longest = std::max(longest, s.n);
        }
        if (longest == 0) return;
        for (int r = 0; r < count; ++r) {
            RowState<T>& s = states[r];
            if (s.n == 0) continue;
            LoadDifferences(s.above, c, s.cursor, s.n + 2, s.work.above);
            LoadDifferences(s.mid, c, s.cursor, s.n + 2, s.work.mid);
            LoadDifferences(s.below, c, s.cursor, s.n + 2, s.work.below);
            SortBlock(s.work, s.n);
        }
        switch (count) {
            case 1:
                StepRows<1>(states, longest, c, top);
                break;
            case 2:
                StepRows<2>(states, longest, c, top);
                break;
            case 3:
                StepRows<3>(states, longest, c, top);
                break;
            default:
                StepRows<4>(states, longest, c, top);
                break;
        }
        for (int r = 0; r < count; ++r) states[r].cursor += states[r].n;
    }
}

}  // namespace

void RefineRowsUshortAvx2(uint16_t* const* rows, int count, const int* begin, const int* end,
                          int width, int channels, int max) {
    RefineRows(rows, count, begin, end, width, channels, max);
}

void RefineRowsByteAvx2(uint8_t* const* rows, int count, const int* begin, const int* end,
                        int width, int channels, int max) {
    RefineRows(rows, count, begin, end, width, channels, max);
}

}  // namespace vandrel
