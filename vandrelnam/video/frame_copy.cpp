#include "video/frame_copy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vandrelnam {

void CopyToSlot(uint8_t* to, const uint8_t* from, size_t bytes) {
    if (bytes == 0) return;  // an empty frame may come with null pointers
#if defined(__SSE2__)
    constexpr size_t kBlock = 64;  // one cache line per round
    // Streaming stores need 16-byte aligned targets: the head goes plainly.
    const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16);
    std::memcpy(to, from, head);
    size_t at = head;
    for (; at + kBlock <= bytes; at += kBlock) {
        const auto* in = reinterpret_cast<const __m128i*>(from + at);
        auto* out = reinterpret_cast<__m128i*>(to + at);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    // Streaming stores are weakly ordered: done before the slot is handed on.
    _mm_sfence();
    std::memcpy(to + at, from + at, bytes - at);
#else
    std::memcpy(to, from, bytes);
#endif
}

}  // namespace vandrelnam
