/*
 * Takes one colour plane out of interleaved RGB, by a byte loop or, where the processor has SSSE3,
 * by a shuffle of 16 pixels a step. The processor is asked once, on the first call, and the answer
 * is kept. The shuffle road hands its last pixels to the loop, so neither road reads past the 3 *
 * count source bytes.
 */
#include "files/byte_plane.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANDREL_BYTE_PLANE_SHUFFLE 1
#endif

void takeRgbPlanePlain(const uint8_t* source, uint8_t* plane, size_t count, int k) {
    const uint8_t* from = source + k;
    for (size_t i = 0; i < count; ++i) plane[i] = from[3 * i];
}

#ifdef VANDREL_BYTE_PLANE_SHUFFLE
namespace {

// 16 pixels (48 bytes, three vectors) a step: each vector's shuffle brings
// the samples of plane k that it holds to their places, the others zero.
__attribute__((target("ssse3"))) void takeRgbPlaneShuffle(const uint8_t* source, uint8_t* plane,
                                                          size_t count, int k) {
    alignas(16) int8_t masks[3][16];
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < 16; ++i) {
            // Byte 3i + k of the 48 lies in just one of the three vectors. For k = 1 and i = 5 it
            // is byte 16, so part 1 gets index 0 and the other parts -128, whose set top bit makes
            // the shuffle write zero.
            const int at = 3 * i + k - 16 * part;
            masks[part][i] = at >= 0 && at < 16 ? static_cast<int8_t>(at) : int8_t(-128);
        }
    }
    const __m128i m0 = _mm_load_si128(reinterpret_cast<const __m128i*>(masks[0]));
    const __m128i m1 = _mm_load_si128(reinterpret_cast<const __m128i*>(masks[1]));
    const __m128i m2 = _mm_load_si128(reinterpret_cast<const __m128i*>(masks[2]));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(source + 3 * i);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), m0);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), m1);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), m2);
        // At each place one vector holds the sample and two hold zero, so OR joins them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + i),
                         _mm_or_si128(_mm_or_si128(a, b), c));
    }
    takeRgbPlanePlain(source + 3 * i, plane + i, count - i, k);
}

}  // namespace
#endif

void takeRgbPlane(const uint8_t* source, uint8_t* plane, size_t count, int k) {
#ifdef VANDREL_BYTE_PLANE_SHUFFLE
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        takeRgbPlaneShuffle(source, plane, count, k);
        return;
    }
#endif
    takeRgbPlanePlain(source, plane, count, k);
}
