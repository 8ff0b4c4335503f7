/*
 * Shrinks a frame inside its own buffer by summing blocks of samples. BinFrame turns the run-time
 * format, form and factor into one template instance through Pick and kByFactor, so the inner
 * loops of BinRows carry no such choices. BinRows walks the output rows from the top; where a fast
 * path for n = 2 applies it takes the leading whole blocks, and the rest goes in passes through
 * AddRows, AddAlong and FinishAll, which share one accumulator row on the stack. The order, top
 * down and left to right, matters: output must trail the input still to be read.
 */
#include "pipeline/bin_frame.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <emmintrin.h>

#include "base/simd_switches.h"
#include "pipeline/bin_frame_simd.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

enum class Form { Saturating, Plain, Average };
enum class Layout { Raw8, Raw16, Rgb888 };

// Outputs per pass. A pass first adds the block rows of its columns into a
// local accumulator row, then adds groups of n along it, then stores; so a
// store never lands on input the pass still reads, and the frame is read once.
constexpr uint32_t kChunk = 256;

// Accumulator lanes: 16-bit for bytes (at most 64 x 255), 32-bit for words.
template <typename T>
using Acc = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;

// Meant for positive n: 6 & 5 = 4 rejects 6, while 8 & 7 = 0 accepts 8.
constexpr bool IsPowerOfTwo(int n) {
    return (n & (n - 1)) == 0;
}
constexpr int Log2(int n) {
    return n <= 1 ? 0 : 1 + Log2(n / 2);
}

// One halving step in place: out group i = in group 2i + in group 2i + 1, a
// group being G lanes. `len` lanes in, len / 2 out.
inline __m128i HalveVector(__m128i a, __m128i b, uint16_t, std::integral_constant<int, 1>) {
    // The signed multiply-add and signed pack are exact because byte sums stay at or below 64 x
    // 255 = 16320, under 2^15. Lanes 1, 2, 3, 4 become 3, 7.
    const __m128i ones = _mm_set1_epi16(1);
    return _mm_packs_epi32(_mm_madd_epi16(a, ones), _mm_madd_epi16(b, ones));
}
inline __m128i HalveVector(__m128i a, __m128i b, uint16_t, std::integral_constant<int, 2>) {
    // A group of two 16-bit lanes moves as one 32-bit element, so lanes 0 1 2 3 give 0 + 2 and 1 +
    // 3. The casts and shuffles just move bits; no float arithmetic takes place.
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi16(even, odd);
}
inline __m128i HalveVector(__m128i a, __m128i b, uint32_t, std::integral_constant<int, 1>) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
}
inline __m128i HalveVector(__m128i a, __m128i b, uint32_t, std::integral_constant<int, 2>) {
    // A group fills half a vector here, so pairing the low halves and the high halves lines up
    // group 0 with 1 and group 2 with 3.
    return _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

// The vertical sums of the block rows, k < len: acc[k] = sum of rows[r][k].
// kHalve (power-of-two n): the first halving step (below) is done on the way,
// and acc receives len / 2 lanes.
template <int N, int G, bool kHalve>
void AddRows(const uint8_t* const* rows, uint32_t len, uint16_t* acc) {
    uint32_t k = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= len; k += 16) {
        __m128i lo = zero, hi = zero;
        for (int r = 0; r < N; ++r) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + k));
            // Bytes are widened with zeros before adding, so eight rows give at most 8 x 255 =
            // 2040 a lane.
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        if constexpr (kHalve) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k / 2),
                             HalveVector(lo, hi, uint16_t{}, std::integral_constant<int, G>{}));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k + 8), hi);
        }
    }
    for (; k < len; ++k) {
        uint32_t s = 0;
        for (int r = 0; r < N; ++r) s += rows[r][k];
        if constexpr (kHalve) {
            // k / G is a whole group: fold the odd group onto the even one.
            const uint32_t group = k / G, lane = k % G;
            // As k rises, the even group sets the slot before the odd one adds to it, so values
            // left by an earlier pass are overwritten. With G = 2, k = 20 (group 10) and k = 22
            // (group 11) both land in slot 10.
            uint16_t& slot = acc[(group / 2) * G + lane];
            slot = static_cast<uint16_t>(group % 2 ? slot + s : s);
        } else {
            acc[k] = static_cast<uint16_t>(s);
        }
    }
}

// Word samples need 32-bit lanes, since two of 65535 already overflow 16 bits; each vector step
// therefore covers 8 samples instead of 16.
template <int N, int G, bool kHalve>
void AddRows(const uint16_t* const* rows, uint32_t len, uint32_t* acc) {
    uint32_t k = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= len; k += 8) {
        __m128i lo = zero, hi = zero;
        for (int r = 0; r < N; ++r) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + k));
            lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(v, zero));
            hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(v, zero));
        }
        if constexpr (kHalve) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k / 2),
                             HalveVector(lo, hi, uint32_t{}, std::integral_constant<int, G>{}));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k + 4), hi);
        }
    }
    for (; k < len; ++k) {
        uint32_t s = 0;
        for (int r = 0; r < N; ++r) s += rows[r][k];
        if constexpr (kHalve) {
            const uint32_t group = k / G, lane = k % G;
            uint32_t& slot = acc[(group / 2) * G + lane];
            slot = group % 2 ? slot + s : s;
        } else {
            acc[k] = s;
        }
    }
}

// Shrinking in place from the left works because the inputs of a step are loaded before its
// outputs are stored, and later inputs lie further right. Each vector stage leaves i on a group
// boundary, from which the scalar loop finishes.
template <int G, typename A>
void Halve(A* acc, uint32_t len) {
    constexpr uint32_t kLanes = 16 / sizeof(A);
    uint32_t i = 0;
    if constexpr (G == 3 && sizeof(A) == 2) {
        // The helper counts input lanes, hence the division. For len = 96 it does 48, as a second
        // block would need 99 lanes, so i starts at 24 and the scalar loop fills output lanes 24
        // to 47.
        if (g_simdSsse3) i = HalveRgbSsse3(acc, len) / 2;
    }
    if constexpr (G <= 2) {
        for (; 2 * (i + kLanes) <= len; i += kLanes) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 2 * i));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 2 * i + kLanes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i),
                             HalveVector(a, b, A{}, std::integral_constant<int, G>{}));
        }
    }
    for (; i < len / 2; i += G)
        for (int g = 0; g < G; ++g)
            acc[i + g] = static_cast<A>(acc[2 * i + g] + acc[2 * i + G + g]);
}

// acc[i * G + g] = sum over j < N of acc[(i * N + j) * G + g], i < groups.
// kHalved: the first halving step was done while the rows were added.
template <int N, int G, bool kHalved, typename A>
void AddAlong(A* acc, uint32_t groups) {
    if constexpr (IsPowerOfTwo(N)) {
        // For N = 8 with the first halving done, len starts at groups * 4 * G and two levels
        // remain, ending at groups * G lanes.
        uint32_t len = groups * N * G / (kHalved ? 2 : 1);
        for (int level = kHalved ? 1 : 0; level < Log2(N); ++level, len /= 2) Halve<G>(acc, len);
    } else {
        // Factors 3, 5, 6 and 7 cannot be reached by halving alone, so each block is summed
        // directly. A lane written here is not read by any later sum, which lets the results
        // overwrite the inputs.
        for (uint32_t i = 0; i < groups; ++i)
            for (int g = 0; g < G; ++g) {
                uint32_t s = 0;
                for (int j = 0; j < N; ++j) s += acc[(i * N + j) * G + g];
                acc[i * G + g] = static_cast<A>(s);
            }
    }
}

// Four samples of 255 sum to 1020: saturating gives 255, plain keeps the low byte, 252, and
// average gives 1020 / 4 = 255. The division drops the fraction, and max matters to the saturating
// form alone.
template <typename T, Form F, int N>
inline T Finish(uint32_t sum, uint32_t max) {
    if constexpr (F == Form::Saturating) return static_cast<T>(std::min(sum, max));
    if constexpr (F == Form::Plain) return static_cast<T>(sum);
    return static_cast<T>(sum / (N * N));
}

// The sums of `count` samples finished by the form into `out`.
template <Form F, int N>
void FinishAll(const uint16_t* sums, uint32_t count, uint32_t max, uint8_t* out) {
    uint32_t i = 0;
    // Averages for 3, 5, 6 and 7 divide by a number that is no power of two, which a shift cannot
    // do, so they go wholly through the scalar loop.
    if constexpr (IsPowerOfTwo(N) || F != Form::Average) {
        const __m128i top = _mm_set1_epi16(static_cast<int16_t>(max));
        const __m128i low = _mm_set1_epi16(0xFF);
        for (; i + 16 <= count; i += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
            if constexpr (F == Form::Saturating) {
                a = _mm_min_epi16(a, top);  // sums are below 2^15
                b = _mm_min_epi16(b, top);
            } else if constexpr (F == Form::Plain) {
                // Without the mask the pack would clamp a sum of 300 to 255, where the plain form
                // keeps 300 - 256 = 44.
                a = _mm_and_si128(a, low);
                b = _mm_and_si128(b, low);
            } else {
                // Dividing by N * N is a shift by twice Log2(N): 4 bits for N = 4, that is by 16.
                a = _mm_srli_epi16(a, 2 * Log2(N));
                b = _mm_srli_epi16(b, 2 * Log2(N));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
    }
    for (; i < count; ++i) out[i] = Finish<uint8_t, F, N>(sums[i], max);
}

// Eight 32-bit sums finished by the form and packed to 16 bits.
template <Form F, int N>
inline __m128i FinishPack(__m128i a, __m128i b, __m128i top) {
    if constexpr (F == Form::Saturating) {
        // Sums are below 2^31: a signed comparison is exact.
        const __m128i overA = _mm_cmpgt_epi32(a, top), overB = _mm_cmpgt_epi32(b, top);
        // SSE2 has no 32-bit minimum, so the mask picks top where the sum exceeds it and the sum
        // itself elsewhere.
        a = _mm_or_si128(_mm_and_si128(overA, top), _mm_andnot_si128(overA, a));
        b = _mm_or_si128(_mm_and_si128(overB, top), _mm_andnot_si128(overB, b));
    } else if constexpr (F == Form::Plain) {
        const __m128i low = _mm_set1_epi32(0xFFFF);
        a = _mm_and_si128(a, low);
        b = _mm_and_si128(b, low);
    } else {
        a = _mm_srli_epi32(a, 2 * Log2(N));
        b = _mm_srli_epi32(b, 2 * Log2(N));
    }
    // 0..65535 to 16 bits with the signed pack: shift by 2^15 and back.
    const __m128i bias = _mm_set1_epi32(0x8000);
    // 65535 becomes 32767, which fits the signed pack, and flipping the top bit restores it; 0
    // travels as -32768. Unbiased values above 32767 would be clamped.
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

template <Form F, int N>
void FinishAll(const uint32_t* sums, uint32_t count, uint32_t max, uint16_t* out) {
    uint32_t i = 0;
    if constexpr (IsPowerOfTwo(N) || F != Form::Average) {
        const __m128i top = _mm_set1_epi32(static_cast<int32_t>(max));
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), FinishPack<F, N>(a, b, top));
        }
    }
    for (; i < count; ++i) out[i] = Finish<uint16_t, F, N>(sums[i], max);
}

// 16-bit raw data, n = 2, in whole blocks of 8 outputs straight from the two
// rows (G = 1 adjacent pairs, G = 2 same-colour pairs); returns the outputs
// done. Each block's inputs are read before its outputs are stored.
template <Form F, int G>
uint32_t BinRaw16x2(const uint16_t* row0, const uint16_t* row1, uint32_t count, uint32_t max,
                    uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(static_cast<int32_t>(max));
    // Adds eight columns of both rows, then halves along them, giving four 32-bit block sums.
    auto sums = [&](const uint16_t* a, const uint16_t* b) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo =
            _mm_add_epi32(_mm_unpacklo_epi16(va, zero), _mm_unpacklo_epi16(vb, zero));
        const __m128i hi =
            _mm_add_epi32(_mm_unpackhi_epi16(va, zero), _mm_unpackhi_epi16(vb, zero));
        return HalveVector(lo, hi, uint32_t{}, std::integral_constant<int, G>{});
    };
    uint32_t done = 0;
    // Eight outputs consume 16 samples of each row. Up to seven outputs are left over for the
    // caller's general passes.
    for (; done + 8 <= count; done += 8) {
        const __m128i first = sums(row0 + 2 * done, row1 + 2 * done);
        const __m128i second = sums(row0 + 2 * done + 8, row1 + 2 * done + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done),
                         FinishPack<F, 2>(first, second, top));
    }
    return done;
}

// The SSSE3 helpers take the form as a byte, since Form is local to this file.
constexpr uint8_t FormByte(Form f) {
    return f == Form::Saturating ? 0x00 : f == Form::Plain ? 0x40 : 0x80;
}

// Relies on wout and hout coming from BinnedSize: being even, they keep same-colour pairs of rows
// and columns whole, and the last row read stays inside the frame.
template <typename T, int N, Form F, int C, bool kSameColour>
void BinRows(T* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max) {
    // Same-colour blocks: an output pair (x, x + 1), x even, sums the even and
    // the odd columns of its 2n input columns, i.e. groups of two lanes.
    constexpr int G = kSameColour ? 2 : C;
    // RGB pixels span three lanes, for which there is no HalveVector, so AddRows leaves their sums
    // unhalved and AddAlong does every step.
    constexpr bool kHalve = IsPowerOfTwo(N) && G <= 2;
    // Sized for a pass before any halving: RGB with N = 8 takes 256 * 8 * 3 = 6144 lanes.
    Acc<T> acc[kChunk * N * C];
    const T* rows[N];
    for (uint32_t y = 0; y < hout; ++y) {
        // Same-colour rows work in pairs: for N = 3, output row 2 sums input rows 6, 8, 10 and
        // output row 3 sums rows 7, 9, 11.
        const uint32_t r0 = kSameColour ? (y - y % 2) * N + y % 2 : y * N;
        for (int k = 0; k < N; ++k)
            rows[k] = data + static_cast<size_t>(r0 + k * (kSameColour ? 2 : 1)) * width * C;
        // Output row y ends before the first input of any later row, so packing rows at wout does
        // not destroy samples still needed.
        T* out = data + static_cast<size_t>(y) * wout * C;
        uint32_t start = 0;
        if constexpr (sizeof(T) == 1 && N == 2) {
            // Without SSSE3, start stays 0 and the general passes below do the whole row.
            if (g_simdSsse3) {
                start = C == 3
                            ? BinRgb2Ssse3(rows[0], rows[1], wout, FormByte(F), out)
                            : BinRaw8x2Ssse3(rows[0], rows[1], wout, FormByte(F), kSameColour, out);
            }
        } else if constexpr (sizeof(T) == 2 && N == 2) {
            start = BinRaw16x2<F, G>(rows[0], rows[1], wout, max, out);
        }
        // The fast paths stop at a multiple of 8, so x0 stays even and same-colour column pairs
        // are not split between passes. With start = 0 and wout = 600 the passes cover 256, 256
        // and 88 outputs.
        for (uint32_t x0 = start; x0 < wout; x0 += kChunk) {
            const uint32_t count = std::min(kChunk, wout - x0);  // even
            const T* from[N];
            for (int k = 0; k < N; ++k) from[k] = rows[k] + static_cast<size_t>(x0) * N * C;
            AddRows<N, G, kHalve>(from, count * N * C, acc);
            // Leaves count * C sums at the front of acc; for same-colour data that is count / 2
            // groups of two lanes.
            AddAlong<N, G, kHalve>(acc, count * C / G);
            // Every input of this pass is in acc now: the outputs may go
            // straight to the frame.
            FinishAll<F, N>(acc, count * C, max, out + static_cast<size_t>(x0) * C);
        }
    }
}

using BinRoutine = void (*)(void* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max,
                            bool sameColour);

// Turns sameColour into a template argument once per frame. RGB needs no such choice, as its
// groups of three lanes already keep the channels apart.
template <Layout L, int N, Form F>
void Bin(void* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max, bool sameColour) {
    if constexpr (L == Layout::Rgb888) {
        BinRows<uint8_t, N, F, 3, false>(static_cast<uint8_t*>(data), width, wout, hout, max);
    } else {
        using T = std::conditional_t<L == Layout::Raw8, uint8_t, uint16_t>;
        if (sameColour)
            BinRows<T, N, F, 1, true>(static_cast<T*>(data), width, wout, hout, max);
        else
            BinRows<T, N, F, 1, false>(static_cast<T*>(data), width, wout, hout, max);
    }
}

// Entry 0 is factor 2 and entry 6 is factor 8. Pick indexes this table unchecked, so its length
// and the factor range accepted by BinFrame must change together.
template <Layout L, Form F>
constexpr BinRoutine kByFactor[7] = {Bin<L, 2, F>, Bin<L, 3, F>, Bin<L, 4, F>, Bin<L, 5, F>,
                                     Bin<L, 6, F>, Bin<L, 7, F>, Bin<L, 8, F>};

template <Layout L>
BinRoutine Pick(Form form, uint8_t factor) {
    const int i = factor - 2;
    switch (form) {
        case Form::Saturating:
            return kByFactor<L, Form::Saturating>[i];
        case Form::Plain:
            return kByFactor<L, Form::Plain>[i];
        default:
            return kByFactor<L, Form::Average>[i];
    }
}

// The YUV and GMCY formats are absent, so BinFrame leaves such frames alone; RGB888 has its own
// branch there.
bool IsBinnedRaw(uint8_t format) {
    switch (format) {
        case kFormatRaw8:
        case kFormatRaw10:
        case kFormatRaw12:
        case kFormatRaw14:
        case kFormatRaw16:
        case kFormatRaw12Pack:
        case kFormatRaw11:
        case kFormatHdr8hl:
        case kFormatHdr10hl:
        case kFormatHdr11hl:
        case kFormatHdr12hl:
        case kFormatHdr14hl:
            return true;
        default:
            return false;
    }
}

}  // namespace

// A side of 1001 with factor 3 gives 333, then 332. A zero factor yields 0 instead of a division
// by zero.
uint32_t BinnedSize(uint32_t size, uint32_t factor) {
    if (factor == 0) return 0;
    const uint32_t n = size / factor;
    return n - n % 2;
}

void BinFrame(void* data, uint32_t width, uint32_t height, uint8_t factor, uint8_t form,
              uint8_t pixelFormat, uint8_t colour) {
    // Keeps factor - 2 within the table that Pick indexes.
    if (factor < 2 || factor > 8 || !data) return;
    const Form f = form == kBinSaturatingSum ? Form::Saturating
                   : form == kBinPlainSum    ? Form::Plain
                                             : Form::Average;
    BinRoutine routine;
    uint32_t max = 255;
    bool sameColour = false;
    if (IsBinnedRaw(pixelFormat)) {
        const uint8_t bits = PixelFormatBits(pixelFormat);
        sameColour = colour != 0;
        // The choice follows the reported bits, not the format's name: HDR8HL reports 16 and so
        // takes the 16-bit layout.
        if (bits <= 8) {
            routine = Pick<Layout::Raw8>(f, factor);
        } else {
            routine = Pick<Layout::Raw16>(f, factor);
            // The largest value of the sample depth: RAW10 gives 0xFFFF >> 6 = 1023, where
            // saturating sums stop.
            max = 0xFFFFu >> (16 - bits);
        }
    } else if (pixelFormat == kFormatRgb888) {
        routine = Pick<Layout::Rgb888>(f, factor);
    } else {
        return;
    }
    const uint32_t wout = BinnedSize(width, factor), hout = BinnedSize(height, factor);
    // A side shorter than twice the factor bins to nothing: 15 / 8 = 1, rounded down to 0. The
    // frame then stays as it was.
    if (wout == 0 || hout == 0) return;
    routine(data, width, wout, hout, max, sameColour);
}

}  // namespace vandrel
