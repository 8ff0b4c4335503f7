/*
 * Caps 16-bit samples in place at the largest value their bit depth allows. ClampToDepth picks a
 * tier from g_simdAvx2, and ClampToDepthTier works out the limit and splits the image into runs.
 * ClampRun then hands each run to the plain, SSE2 or AVX2 loop, which all give the same result.
 */
#include "isp/demosaic/clamp_to_depth.h"

#include <emmintrin.h>

#include <cstddef>

#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

void ClampRunPlain(uint16_t* data, size_t count, uint16_t max) {
    for (size_t i = 0; i < count; ++i) {
        if (data[i] > max) data[i] = max;
    }
}

// min(v, max) = v - saturating(v - max), with SSE2 alone.
void ClampRunSse2(uint16_t* data, size_t count, uint16_t max) {
    const __m128i limit = _mm_set1_epi16(static_cast<short>(max));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(data + i);
        const __m128i v = _mm_loadu_si128(p);
        // With max 1023, v = 1500 gives 1500 - 477 = 1023, while v = 800 saturates to 0 and stays
        // 800. SSE2's own 16-bit minimum compares signed values, hence the detour.
        _mm_storeu_si128(p, _mm_sub_epi16(v, _mm_subs_epu16(v, limit)));
    }
    ClampRunPlain(data + i, count - i, max);
}

void ClampRun(SimdTier tier, uint16_t* data, size_t count, uint16_t max) {
    switch (tier) {
        case SimdTier::Avx2:
            ClampRunAvx2(data, count, max);
            return;
        case SimdTier::Sse:
            ClampRunSse2(data, count, max);
            return;
        case SimdTier::Plain:
            ClampRunPlain(data, count, max);
            return;
    }
}

}  // namespace

void ClampToDepthTier(SimdTier tier, uint16_t* data, int depth, int width, int height,
                      int channels) {
    if (depth >= 16 || width <= 0 || height <= 0) return;
    // Depth 10 gives 0xFFFF >> 6 = 1023. The return above keeps the shift count from going
    // negative.
    const auto max = static_cast<uint16_t>(0xFFFFu >> (16 - depth));
    const size_t n = static_cast<size_t>(width) * channels;
    const size_t pitch = UshortPitch(width, channels);
    // Unpadded rows lie back to back and can be one run. A row of 5 pixels with 3 channels has 15
    // samples but a pitch of 16, so it goes row by row.
    if (n == pitch) {
        ClampRun(tier, data, n * height, max);
        return;
    }
    for (int y = 0; y < height; ++y) ClampRun(tier, data + pitch * y, n, max);
}

void ClampToDepth(uint16_t* data, int depth, int width, int height, int channels) {
    ClampToDepthTier(g_simdAvx2 ? SimdTier::Avx2 : SimdTier::Sse, data, depth, width, height,
                     channels);
}

}  // namespace vandrel
