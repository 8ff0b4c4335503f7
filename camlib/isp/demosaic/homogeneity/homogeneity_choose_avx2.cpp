// The homogeneity method's choice with 128-bit vectors: the 3x3 sums of the
// counts (at most 36, so bytes hold them) of sixteen pixels at a time, and for
// 3-sample output pixels a byte blend of the two candidate rows, whose pixels
// have the same layout.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_rows.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

// Shuffles that spread a pixel's mask byte over its bytes: for sixteen pixels
// of `bytesPerPixel` bytes, chunk k of 16 bytes takes byte b from pixel
// (16 k + b) / bytesPerPixel.
template <int kBytesPerPixel>
struct Spread {
    alignas(16) int8_t index[kBytesPerPixel][16];
};

template <int kBytesPerPixel>
constexpr Spread<kBytesPerPixel> BuildSpread() {
    Spread<kBytesPerPixel> s{};
    for (int k = 0; k < kBytesPerPixel; ++k) {
        for (int b = 0; b < 16; ++b)
            s.index[k][b] = static_cast<int8_t>((16 * k + b) / kBytesPerPixel);
    }
    return s;
}

// -1 in the bytes of the pixels x .. x + 15 that take the horizontal candidate.
VANDREL_INLINE __m128i TakesHorizontal(const uint8_t* countsH, const uint8_t* countsV, int width,
                                       int x) {
    auto sum = [&](const uint8_t* counts) {
        __m128i s = _mm_setzero_si128();
        for (int dy = -1; dy <= 1; ++dy) {
            const uint8_t* row = counts + static_cast<ptrdiff_t>(dy) * width + x;
            for (int dx = -1; dx <= 1; ++dx) {
                s = _mm_add_epi8(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + dx)));
            }
        }
        return s;
    };
    return _mm_cmpgt_epi8(sum(countsH), sum(countsV));
}

template <typename T>
int ChooseRow(const uint8_t* countsH, const uint8_t* countsV, const T* candH, const T* candV,
              T* out, int width, int channels) {
    constexpr int kBytesPerPixel = 3 * sizeof(T);
    static constexpr Spread<kBytesPerPixel> kSpread = BuildSpread<kBytesPerPixel>();
    int x = 2;
    for (; x + 15 <= width - 3; x += 16) {
        const __m128i horizontal = TakesHorizontal(countsH, countsV, width, x);
        const auto* h = reinterpret_cast<const uint8_t*>(candH + 3 * x);
        const auto* v = reinterpret_cast<const uint8_t*>(candV + 3 * x);
        if (channels == 3) {
            auto* to = reinterpret_cast<uint8_t*>(out + 3 * x);
            for (int k = 0; k < kBytesPerPixel; ++k) {
                const __m128i mask = _mm_shuffle_epi8(
                    horizontal, _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.index[k])));
                const __m128i bytes = _mm_blendv_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * k)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 16 * k)), mask);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k), bytes);
            }
            continue;
        }
        // Four channels: the fourth is not ours to write.
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(horizontal));
        for (int i = 0; i < 16; ++i) {
            const T* from = ((bits >> i) & 1) != 0 ? candH + 3 * (x + i) : candV + 3 * (x + i);
            T* to = out + static_cast<ptrdiff_t>(x + i) * channels;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return x;
}

}  // namespace

int ChooseRowUshortAvx2(const uint8_t* countsH, const uint8_t* countsV, const uint16_t* candH,
                        const uint16_t* candV, uint16_t* out, int width, int channels) {
    return ChooseRow(countsH, countsV, candH, candV, out, width, channels);
}

int ChooseRowByteAvx2(const uint8_t* countsH, const uint8_t* countsV, const uint8_t* candH,
                      const uint8_t* candV, uint8_t* out, int width, int channels) {
    return ChooseRow(countsH, countsV, candH, candV, out, width, channels);
}

}  // namespace vandrel
