#pragma once
// Interleaves three 32-byte planes into 96 bytes of 3-byte pixels with 256-bit
// byte shuffles (for AVX2 translation units only): each 128-bit half shuffles
// its 16 pixels as the 128-bit form does, then the halves are regrouped.
#include <immintrin.h>

#include <cstdint>

#include "isp/interleave3_ssse3.h"

namespace vandrel {
namespace interleave3 {
namespace {

// Writes p0[i], p1[i], p2[i] for i = 0..31 to 96 bytes at `out`.
inline __attribute__((always_inline)) void Store32(uint8_t* out, __m256i p0, __m256i p1,
                                                   __m256i p2) {
    // Written out: at -O2 a loop over an array of vectors would keep them in memory.
    auto chunk = [&](int k) __attribute__((always_inline)) {
        auto mask = [k](int plane) { return _mm256_broadcastsi128_si256(Mask(k, plane)); };
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(p0, mask(0)), _mm256_shuffle_epi8(p1, mask(1))),
            _mm256_shuffle_epi8(p2, mask(2)));
    };
    const __m256i chunks[3] = {chunk(0), chunk(1), chunk(2)};
    // chunks[k] holds chunk k of the first 16 pixels low and of the next 16 high.
    auto* to = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(chunks[0], chunks[1], 0x20));
    _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(chunks[2], chunks[0], 0x30));
    _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(chunks[1], chunks[2], 0x31));
}

}  // namespace
}  // namespace interleave3
}  // namespace vandrel
