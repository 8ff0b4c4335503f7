/*
 * Builds two lookup tables for a frame size and uses them to brighten or darken pixels by their
 * distance from the centre. CalcVignetTable writes an integer distance per pixel and a factor per
 * distance; VignetTables owns both, and Build must succeed before VignetStrip can hand out a
 * usable view. The four entry points differ in sample type and channel order and share the
 * ApplyVignet template, which goes from distance to factor and rewrites the pixel in place. Strips
 * only read the tables, so Build and Reset must not run while a view is in use.
 */
#include "isp/filter/vignetting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

#include "base/simd_switches.h"
#include "isp/filter/vignetting_avx2.h"

namespace vandrel {

namespace {

// Counts samples, not bytes: five pixels of three samples make 15, which is padded to 16 for
// either sample type.
template <typename T>
size_t RowStride(int width, int c) {
    const size_t samples = static_cast<size_t>(c) * width;
    return sizeof(T) == 2 ? (samples + 1) & ~size_t{1} : (samples + 3) & ~size_t{3};
}

// Limits before converting, because a double outside int's range has no defined conversion. The
// fraction is dropped, not rounded, just as the AVX2 form truncates: 218.6 is stored as 218.
template <typename T>
T Store(double v, int maxValue) {
    if (v > maxValue) return static_cast<T>(maxValue);
    if (v < 0) return 0;
    return static_cast<T>(static_cast<int>(v));
}

template <typename T, bool kBgr>
void ApplyVignet(int c, T* frame, int width, int rows, const VignetStripTables& tables,
                 int maxValue, bool simdEnabled) {
    // Without a factor, last would be -1 and the clamp below would get a lower bound above its
    // upper one.
    if (!tables.distance || !tables.factor || tables.factorCount < 1) return;
    if (c != 1 && c != 3 && c != 4) return;
    const size_t stride = RowStride<T>(width, c);
    const int last = tables.factorCount - 1;
    const int ri = kBgr ? 2 : 0;
    const int bi = kBgr ? 0 : 2;
    const bool avx2 = simdEnabled && g_simdAvx2;
    for (int y = 0; y < rows; ++y) {
        T* row = frame + y * stride;
        const int32_t* dist = tables.distance + static_cast<size_t>(y) * width;
        // The AVX2 form does whole groups of four pixels and returns 0 for grey rows, so the loop
        // below does the remainder or the full row.
        const int done =
            avx2 ? VignetRowAvx2(row, c, kBgr, dist, width, tables.factor, last, maxValue) : 0;
        T* px = row + static_cast<size_t>(done) * c;
        for (int x = done; x < width; ++x, px += c) {
            // The clamp matters at the corners: a 2 x 2 frame has one factor, floor(1.41 + 0.5),
            // while its corner pixel has distance 1 and must use entry 0.
            const double f = tables.factor[std::clamp(dist[x], 0, last)];
            const double u = 0.29901792 * f;
            const double v = 0.58697404 * f;
            const double t = 0.11399476 * f;
            const double k = 18.6304 * f;
            const double r = c == 1 ? px[0] : px[ri];
            const double g = c == 1 ? px[0] : px[1];
            const double b = c == 1 ? px[0] : px[bi];
            // Each channel becomes itself plus about (f - 1) * (0.299 r + 0.587 g + 0.114 b +
            // 18.63). Nearly the same amount goes to all three, which keeps their differences.
            // Grey 100 with f = 2 gains about 118.6 and is stored as 218. A changed constant or
            // order of operations needs the same change in the AVX2 form, or the two parts of a
            // row no longer match.
            const double r2 =
                (u + 0.70096) * r + (v - 0.58701) * g + (t - 0.11395) * b + k - 18.634;
            const double g2 = (u - 0.299) * r + (v + 0.41304) * g + (t - 0.11403) * b + k - 18.639;
            const double b2 =
                (u - 0.29895) * r + (v - 0.58701) * g + (t + 0.88595) * b + k - 18.635;
            if (c == 1) {
                px[0] = Store<T>(kBgr ? b2 : r2, maxValue);
                continue;
            }
            px[ri] = Store<T>(r2, maxValue);
            px[1] = Store<T>(g2, maxValue);
            px[bi] = Store<T>(b2, maxValue);
        }
    }
}

// Largest sample at this depth: 10 bits shift by 6 and give 1023. The clamp keeps the shift within
// 0 .. 15 whatever depth is passed.
int Max16(int depth) {
    return 0xFFFF >> (16 - std::clamp(depth, 1, 16));
}
int Max8(int depth) {
    return 0xFF >> (8 - std::clamp(depth, 1, 8));
}

}  // namespace

int VignetFactorCount(int width, int height) {
    const double r = std::sqrt((width * 0.5) * (width * 0.5) + (height * 0.5) * (height * 0.5));
    return static_cast<int>(std::floor(r + 0.5));
}

namespace {

// Distances of one row from the centre column: out[k] = floor(sqrt(k^2 + dy^2))
// for k = 0 .. count - 1, in integers. Along a row the distance grows by at
// most 1 per step, so one comparison per step keeps it exact; four rows run
// side by side so that their dependency chains overlap.
constexpr int kRowsAtOnce = 4;

#if defined(__SSE2__)
// The four rows in the lanes of one register, four steps at a time, each
// step's lanes transposed into the rows. 32-bit lanes: the caller makes sure
// every k^2 + dy^2 and (d + 1)^2 stays far below 2^31. Returns the steps done
// and leaves the lanes' state for the caller to continue from.
int RowDistancesSse2(int count, int32_t* const* out, int64_t* n, int64_t* next, int32_t* d) {
    alignas(16) int32_t a[kRowsAtOnce], b[kRowsAtOnce], c[kRowsAtOnce];
    for (int r = 0; r < kRowsAtOnce; ++r) {
        a[r] = d[r];
        b[r] = static_cast<int32_t>(n[r] + 1);  // next <= n  is  n + 1 > next
        c[r] = static_cast<int32_t>(next[r]);
    }
    __m128i vd = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    __m128i vn1 = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
    __m128i vnext = _mm_load_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i one = _mm_set1_epi32(1);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128i step[4];
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
            const __m128i grows = _mm_cmpgt_epi32(vn1, vnext);  // -1 where d grows
            vd = _mm_sub_epi32(vd, grows);
            // At this point next equals the new d squared, and adding 2 d + 1 moves it to (d +
            // 1)^2. So vd has to be updated first; the mask leaves lanes that did not grow alone.
            vnext = _mm_add_epi32(vnext,
                                  _mm_and_si128(grows, _mm_add_epi32(_mm_add_epi32(vd, vd), one)));
            step[s] = vd;
            vn1 = _mm_add_epi32(vn1, _mm_set1_epi32(2 * (k + s) + 1));
        }
        // step[s] holds step s of all four rows; the unpacks turn this into four consecutive steps
        // per row, since each row has its own buffer.
        const __m128i t0 = _mm_unpacklo_epi32(step[0], step[1]);
        const __m128i t1 = _mm_unpacklo_epi32(step[2], step[3]);
        const __m128i t2 = _mm_unpackhi_epi32(step[0], step[1]);
        const __m128i t3 = _mm_unpackhi_epi32(step[2], step[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + k), _mm_unpacklo_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + k), _mm_unpackhi_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + k), _mm_unpacklo_epi64(t2, t3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + k), _mm_unpackhi_epi64(t2, t3));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(a), vd);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), vn1);
    _mm_store_si128(reinterpret_cast<__m128i*>(c), vnext);
    // Takes back the extra 1 in b, so that the 64-bit loop finds plain n and can go on at k.
    for (int r = 0; r < kRowsAtOnce; ++r) {
        d[r] = a[r];
        n[r] = int64_t{b[r]} - 1;
        next[r] = c[r];
    }
    return k;
}
#endif

// Starts each row at k = 0, where the distance is |dy|, and from there only adds. For dy = 3, n
// runs 9, 10, 13, 18 against next = 16, giving 3, 3, 3, 4. Lanes from rowCount up run as dy = 0
// and are still written, so out needs four buffers of count entries even for fewer rows.
void RowDistances(const int* dy, int rowCount, int count, int32_t* const* out) {
    int64_t n[kRowsAtOnce], next[kRowsAtOnce];  // k^2 + dy^2, (d + 1)^2
    int32_t d[kRowsAtOnce];
    int64_t largest = 0;
    for (int r = 0; r < kRowsAtOnce; ++r) {
        const int64_t a = r < rowCount ? (dy[r] < 0 ? -int64_t{dy[r]} : dy[r]) : 0;
        n[r] = a * a;
        d[r] = static_cast<int32_t>(a);
        next[r] = (a + 1) * (a + 1);
        largest = std::max(largest, a);
    }
    int k = 0;
#if defined(__SSE2__)
    // Both k^2 + dy^2 and (d + 1)^2 stay below 2 * reach^2, so 32-bit lanes are used while reach
    // is at most 23170. Beyond that the 64-bit loop does the whole row.
    const int64_t reach = largest + count + 2;  // beyond every d + 1 and k
    if (2 * reach * reach < (int64_t{1} << 30)) k = RowDistancesSse2(count, out, n, next, d);
#endif
    for (; k < count; ++k) {
#pragma GCC unroll 4
        for (int r = 0; r < kRowsAtOnce; ++r) {
            const int32_t step = next[r] <= n[r] ? 1 : 0;
            d[r] += step;
            next[r] += step * (2 * int64_t{d[r]} + 1);
            out[r][k] = d[r];
            n[r] += 2 * int64_t{k} + 1;
        }
    }
}

// Row of the distance table from the distances by column offset |cx - x|:
// the columns left of the centre read them backwards.
void FillRow(const int32_t* byOffset, int cx, int width, int32_t* row) {
    const int left = std::min(cx, width);
    int x = 0;
#if defined(__SSE2__)
    // Loads the entries for offsets cx - x - 3 to cx - x and reverses them, so that row[x] gets
    // offset cx - x. As x + 4 <= left, the load starts at index 1 or above.
    for (; x + 4 <= left; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(byOffset + cx - x - 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_shuffle_epi32(v, 0x1B));
    }
#endif
    for (; x < left; ++x) row[x] = byOffset[cx - x];
    // From the centre rightwards the offsets rise from 0. For width 5 the whole row reads offsets
    // 2, 1, 0, 1, 2.
    std::memcpy(row + left, byOffset, sizeof(int32_t) * (width - left));
}

// Copies a row into the table past the caches: the table is larger than
// them, and plain stores would first read every line they write.
void StreamRow(const int32_t* from, int width, int32_t* to) {
    int x = 0;
#if defined(__SSE2__)
    // Streaming stores fault on an address that is not 16-byte aligned, so plain stores run up to
    // the first aligned entry; the width test ends this early for short rows.
    for (; x < width && (reinterpret_cast<uintptr_t>(to + x) & 15) != 0; ++x) to[x] = from[x];
    for (; x + 4 <= width; x += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
    }
#endif
    for (; x < width; ++x) to[x] = from[x];
}

}  // namespace

void CalcVignetTable(const VignetParams& params, int width, int height, int32_t* distance,
                     double* factor) {
    const int n = VignetFactorCount(width, height);
    const int cx = width / 2;
    const int cy = height / 2;
    // Column offsets run 0 .. max(cx, width - 1 - cx); rows of equal |dy|
    // (y and 2 cy - y) are equal and written from one computed row.
    const int offsets = std::max(cx, width - 1 - cx) + 1;
    std::vector<int32_t> scratch(static_cast<size_t>(offsets) * kRowsAtOnce + width);
    int32_t* lanes[kRowsAtOnce];
    for (int r = 0; r < kRowsAtOnce; ++r) lanes[r] = scratch.data() + size_t(r) * offsets;
    int32_t* const line = scratch.data() + size_t(kRowsAtOnce) * offsets;
    std::vector<int> fresh;  // the first row of each |dy|
    // For height 4 the centre row is 2: rows 0, 1 and 2 are computed and row 3 is a copy of row 1.
    // Row 0 would mirror to row 4, outside the table, which the height test below catches.
    for (int y = 0; y < height; ++y) {
        if (2 * cy - y >= y || 2 * cy - y < 0) fresh.push_back(y);
    }
    for (size_t i = 0; i < fresh.size(); i += kRowsAtOnce) {
        const int count = static_cast<int>(std::min<size_t>(kRowsAtOnce, fresh.size() - i));
        int dy[kRowsAtOnce];
        for (int r = 0; r < count; ++r) dy[r] = cy - fresh[i + r];
        RowDistances(dy, count, offsets, lanes);
        for (int r = 0; r < count; ++r) {
            FillRow(lanes[r], cx, width, line);
            const int y = fresh[i + r];
            StreamRow(line, width, distance + static_cast<size_t>(y) * width);
            const int mirror = 2 * cy - y;
            if (mirror > y && mirror < height)
                StreamRow(line, width, distance + static_cast<size_t>(mirror) * width);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are visible before the table is used
#endif
    const double a = params.amount;
    for (int j = 0; j < n; ++j) {
        // The angle is 0 up to entry midPoint * n, so the factor there is 1. With a = 0.5,
        // midPoint = 0.25 and n = 1000, entry 750 has theta 0.25 and factor 1.135; a = -0.5 gives
        // 0.881.
        const double theta = a * std::max(0.0, j - params.midPoint * n) / n;
        const double c = std::cos(theta);
        const double c4 = c * c * c * c;
        factor[j] = a >= 0 ? 1.0 / c4 : c4;
    }
}

// Tables of the right size are refilled in place, as the parameters may differ: the pointers stay,
// the values change. For a new size the old pair is freed before allocating, and the size is
// recorded only once both arrays exist.
bool VignetTables::Build(const VignetParams& params, int width, int height) {
    if (width < 1 || height < 1) {
        Reset();
        return false;
    }
    if (!Fits(width, height)) {
        Reset();
        const size_t pixels = static_cast<size_t>(width) * height;
        const int n = VignetFactorCount(width, height);
        distance_.reset(new (std::nothrow) int32_t[pixels]);
        factor_.reset(new (std::nothrow) double[n]);
        if (!Ready()) {
            Reset();
            return false;
        }
        width_ = width;
        height_ = height;
        factorCount_ = n;
    }
    CalcVignetTable(params, width, height, distance_.get(), factor_.get());
    return true;
}

void VignetTables::Reset() {
    distance_.reset();
    factor_.reset();
    width_ = height_ = factorCount_ = 0;
}

// The result points into tables and owns nothing: it lasts until a Build for another size or a
// Reset. The factor table is not shifted, since distances are measured from the whole frame's
// centre.
VignetStripTables VignetStrip(const VignetTables& tables, int frameWidth, int frameHeight,
                              int firstRow, int rows) {
    if (!tables.Fits(frameWidth, frameHeight) || firstRow < 0 || rows < 0 ||
        firstRow + rows > frameHeight)
        return {nullptr, nullptr, 0};
    return {tables.distance() + static_cast<size_t>(firstRow) * frameWidth, tables.factor(),
            tables.factorCount()};
}

void ApplyVignetUshortRgb(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled) {
    ApplyVignet<uint16_t, false>(c, frame, width, rows, tables, Max16(bitDepth), simdEnabled);
}

void ApplyVignetUshortBgr(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled) {
    ApplyVignet<uint16_t, true>(c, frame, width, rows, tables, Max16(bitDepth), simdEnabled);
}

void ApplyVignetByteRgb(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled) {
    ApplyVignet<uint8_t, false>(c, frame, width, rows, tables, Max8(bitDepth), simdEnabled);
}

void ApplyVignetByteBgr(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled) {
    ApplyVignet<uint8_t, true>(c, frame, width, rows, tables, Max8(bitDepth), simdEnabled);
}

}  // namespace vandrel
