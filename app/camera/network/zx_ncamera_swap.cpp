/*
 * Exchanges the outer bytes of each pixel, with a vector path on x86 and a plain loop elsewhere.
 * swapRedBlue picks the path at run time, and eachRow hands the chosen row function one row at a
 * time. The vector path gives the end of each row to the plain loop.
 */
#include "camera/network/zx_ncamera_swap.h"

#include <utility>

#include "camera/base/bitmap_header.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NCAM_SWAP_SSSE3 1
#endif

namespace ncam {
namespace {

void swapPixels(uint8_t* p, int pixels) {
    for (int x = 0; x < pixels; ++x, p += 3) std::swap(p[0], p[2]);
}

#if NCAM_SWAP_SSSE3
// Sixteen pixels, 48 bytes in three registers: output byte g takes input
// byte g + 2, g or g - 2 by its place in the pixel, so three bytes of each
// register come from a neighbour. A shuffle index with its top bit set
// gives 0, and the parts are or-ed together.
__attribute__((target("ssse3"))) void swapRowSsse3(uint8_t* p, int pixels) {
    // For example, output byte 15 starts pixel 5 and takes input byte 17, which is byte 1 of the
    // second register; hence the single 1 at the end of aFromB.
    const __m128i fromA = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m128i aFromB =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m128i bFromA =
        _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fromB = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m128i bFromC =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m128i cFromB =
        _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fromC = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    int x = 0;
    for (; x + 16 <= pixels; x += 16, p += 48) {
        auto* v = reinterpret_cast<__m128i*>(p);
        // All three registers are loaded before the first store, because each output needs bytes
        // of a neighbour that the stores overwrite.
        const __m128i a = _mm_loadu_si128(v);
        const __m128i b = _mm_loadu_si128(v + 1);
        const __m128i c = _mm_loadu_si128(v + 2);
        _mm_storeu_si128(v, _mm_or_si128(_mm_shuffle_epi8(a, fromA), _mm_shuffle_epi8(b, aFromB)));
        _mm_storeu_si128(v + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, fromB),
                                                          _mm_shuffle_epi8(a, bFromA)),
                                             _mm_shuffle_epi8(c, bFromC)));
        _mm_storeu_si128(v + 2,
                         _mm_or_si128(_mm_shuffle_epi8(c, fromC), _mm_shuffle_epi8(b, cFromB)));
    }
    // p already stands after the last full block, and 0 to 15 pixels remain: a row of 20 leaves 4.
    swapPixels(p, pixels - x);
}

bool hasSsse3() {
    // The processor is asked once and the answer kept. swapRowSsse3 is compiled for SSSE3 whatever
    // the build's baseline, so it may run only after this says yes.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

template <typename Row>
void eachRow(uint8_t* frame, int width, int height, Row row) {
    // A null frame or an empty size is left untouched.
    if (!frame || width <= 0 || height <= 0) return;
    const int stride = frameRowBytes(width);
    // Rows start a stride apart but the row function gets only the pixel count, which keeps it out
    // of the padding.
    for (int y = 0; y < height; ++y) row(frame + static_cast<long>(y) * stride, width);
}

}  // namespace

void swapRedBlueScalar(uint8_t* frame, int width, int height) {
    eachRow(frame, width, height, swapPixels);
}

void swapRedBlue(uint8_t* frame, int width, int height) {
#if NCAM_SWAP_SSSE3
    if (hasSsse3()) return eachRow(frame, width, height, swapRowSsse3);
#endif
    swapRedBlueScalar(frame, width, height);
}

}  // namespace ncam
