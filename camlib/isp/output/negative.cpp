/*
 * Replaces samples by their complement in place. The public functions turn the SIMD switch into a
 * tier; the Tier functions then split the image into runs and hand them to RunUshort or RunByte,
 * which pass the run to the AVX2 code or work through it with SSE2 and a scalar tail. The tier
 * affects speed, not results.
 */
#include "isp/output/negative.h"

#include <emmintrin.h>

#include <cstddef>

#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

void RunUshort(SimdTier tier, uint16_t* data, size_t count, uint16_t max) {
    size_t i = 0;
    if (tier == SimdTier::Avx2) {
        NegativeRunUshortAvx2(data, count, max);
        return;
    }
    if (tier == SimdTier::Sse) {
        const __m128i top = _mm_set1_epi16(static_cast<short>(max));
        for (; i + 8 <= count; i += 8) {
            __m128i* p = reinterpret_cast<__m128i*>(data + i);
            // The subtraction wraps modulo 2^16, exactly as the cast in the scalar loop does.
            _mm_storeu_si128(p, _mm_sub_epi16(top, _mm_loadu_si128(p)));
        }
    }
    // Takes the whole run in the plain tier, and the last 0 to 7 samples after the vector loop.
    for (; i < count; ++i) data[i] = static_cast<uint16_t>(max - data[i]);
}

void RunByte(SimdTier tier, uint8_t* data, size_t count) {
    size_t i = 0;
    if (tier == SimdTier::Avx2) {
        NegativeRunByteAvx2(data, count);
        return;
    }
    if (tier == SimdTier::Sse) {
        const __m128i ones = _mm_set1_epi8(-1);
        for (; i + 16 <= count; i += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(data + i);
            // Flipping all bits of a byte equals 255 - v: 0x0F (15) becomes 0xF0 (240).
            _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), ones));
        }
    }
    for (; i < count; ++i) data[i] = static_cast<uint8_t>(255 - data[i]);
}

SimdTier NegativeTier(bool simdEnabled) {
    if (!simdEnabled) return SimdTier::Plain;
    return g_simdAvx2 ? SimdTier::Avx2 : SimdTier::Sse;
}

}  // namespace

void NegativeUshortTier(SimdTier tier, uint16_t* data, int width, int height, int samples,
                        int depth) {
    if (width <= 0 || height <= 0) return;
    // Depth 12 gives 4095. Depths of 16 and more are capped first, so the shift count stays small.
    const auto max = static_cast<uint16_t>(depth >= 16 ? 0xFFFF : (1u << depth) - 1);
    const size_t n = static_cast<size_t>(width) * samples;
    const size_t pitch = UshortPitch(width, samples);
    // Without padding the rows are contiguous and go as one run, which leaves a single scalar tail
    // instead of one per row.
    if (n == pitch) {
        RunUshort(tier, data, n * height, max);
        return;
    }
    for (int y = 0; y < height; ++y) RunUshort(tier, data + pitch * y, n, max);
}

void NegativeByteTier(SimdTier tier, uint8_t* data, int width, int height, int samples) {
    if (width <= 0 || height <= 0) return;
    const size_t n = static_cast<size_t>(width) * samples;
    const size_t pitch = BytePitch(width, samples);
    if (n == pitch) {
        RunByte(tier, data, n * height);
        return;
    }
    for (int y = 0; y < height; ++y) RunByte(tier, data + pitch * y, n);
}

void NegativeUshort(uint16_t* data, int width, int height, int samples, int depth,
                    bool simdEnabled) {
    NegativeUshortTier(NegativeTier(simdEnabled), data, width, height, samples, depth);
}

void NegativeByte(uint8_t* data, int width, int height, int samples, bool simdEnabled) {
    NegativeByteTier(NegativeTier(simdEnabled), data, width, height, samples);
}

}  // namespace vandrel
