/*
 * Subtracts one offset from a frame 32 bytes at a time. Single samples are handled until the
 * address is aligned, then whole vectors, then the remainder, and the three ranges meet without
 * overlap, as a sample treated twice would lose the offset twice.
 */
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "isp/balance/subtract_offset.h"

namespace vandrel {
namespace {

template <typename Sample>
void SubtractPlain(size_t count, Sample* frame, Sample offset) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<Sample>(frame[i] > offset ? frame[i] - offset : 0);
}

// Samples before the first 32-byte boundary; a 16-bit frame at an odd address
// never reaches one and is done with unaligned vectors instead.
template <typename Sample>
size_t HeadSamples(const Sample* frame, size_t count) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(frame);
    if (a % sizeof(Sample) != 0) return 0;
    // An address 20 bytes past a boundary leaves 12 bytes, or 6 samples of 16 bits; the outer
    // remainder turns 32 into 0 for an aligned frame. Limited by count for very short frames.
    return std::min(count, (32 - a % 32) % 32 / sizeof(Sample));
}

template <typename Sample, typename Subtract>
void SubtractVector(size_t count, Sample* frame, Sample offset, Subtract subtract) {
    const size_t head = HeadSamples(frame, count);
    SubtractPlain(head, frame, offset);
    const size_t perVector = 32 / sizeof(Sample);
    size_t i = head;
    // Tested again because the head may not have reached a boundary, and the aligned load and
    // store fault on other addresses.
    const bool aligned = reinterpret_cast<uintptr_t>(frame + head) % 32 == 0;
    for (; i + perVector <= count; i += perVector) {
        auto* p = reinterpret_cast<__m256i*>(frame + i);
        if (aligned)
            _mm256_store_si256(p, subtract(_mm256_load_si256(p)));
        else
            _mm256_storeu_si256(p, subtract(_mm256_loadu_si256(p)));
    }
    // Less than one vector is left: at most 15 samples of 16 bits or 31 bytes.
    SubtractPlain(count - i, frame + i, offset);
}

}  // namespace

void SubtractOffsetUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, uint16_t offset) {
    if (!frame) return;
    // The cast only satisfies the signed parameter; the bits stay, and the subtraction reads them
    // as unsigned.
    const __m256i c = _mm256_set1_epi16(static_cast<short>(offset));
    // Unsigned saturation stops at 0, which matches the plain rule used for head and tail.
    SubtractVector(static_cast<size_t>(width) * height, frame, offset,
                   [c](__m256i v) { return _mm256_subs_epu16(v, c); });
}

void SubtractOffsetByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, uint8_t offset) {
    if (!frame) return;
    const __m256i c = _mm256_set1_epi8(static_cast<char>(offset));
    SubtractVector(static_cast<size_t>(width) * height, frame, offset,
                   [c](__m256i v) { return _mm256_subs_epu8(v, c); });
}

}  // namespace vandrel
