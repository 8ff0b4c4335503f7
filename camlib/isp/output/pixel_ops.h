#pragma once
// Small pixel movers shared by the mirror and the turns: a pixel of a fixed
// number of samples moved or swapped as one unit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vandrel {
namespace pixel_ops {

template <typename T, int Samples>
inline void SwapPixel(T* a, T* b) {
    for (int s = 0; s < Samples; ++s) std::swap(a[s], b[s]);
}

template <typename T, int Samples>
inline void CopyPixel(T* to, const T* from) {
    std::memcpy(to, from, sizeof(T) * Samples);
}

// Writes the `count` pixels of `from` to `to` in reverse order (distinct buffers).
// Pixels of 3 or 6 bytes move with one 4- or 8-byte load and store each, in
// increasing address order, so each store's spare bytes are overwritten by the
// next one; the last pixel moves exactly. `from` needs that many spare bytes.
template <typename T, int Samples>
inline void CopyReversed(T* to, const T* from, int count) {
    constexpr size_t kBytes = sizeof(T) * Samples;
    constexpr size_t kWide = kBytes == 3 ? 4 : kBytes == 6 ? 8 : kBytes;
    auto* out = reinterpret_cast<uint8_t*>(to);
    const auto* in = reinterpret_cast<const uint8_t*>(from) + kBytes * (count - 1);
    for (int i = 0; i < count - 1; ++i, out += kBytes, in -= kBytes) std::memcpy(out, in, kWide);
    if (count > 0) std::memcpy(out, in, kBytes);
}

// Reverses the order of `width` pixels in place: whole chunks from both ends go
// through two small buffers, the middle pixel by pixel.
template <typename T, int Samples>
inline void ReverseRow(T* row, int width) {
    constexpr int kChunk = 256;
    constexpr size_t kSpare = 8;  // CopyReversed reads up to this far past a pixel
    alignas(16) uint8_t leftCopy[kChunk * sizeof(T) * Samples + kSpare];
    alignas(16) uint8_t rightCopy[kChunk * sizeof(T) * Samples + kSpare];
    constexpr size_t kChunkBytes = kChunk * sizeof(T) * Samples;
    int left = 0, right = width;
    for (; right - left >= 2 * kChunk; left += kChunk, right -= kChunk) {
        T* l = row + static_cast<size_t>(left) * Samples;
        T* r = row + static_cast<size_t>(right - kChunk) * Samples;
        std::memcpy(leftCopy, l, kChunkBytes);
        std::memcpy(rightCopy, r, kChunkBytes);
        CopyReversed<T, Samples>(l, reinterpret_cast<const T*>(rightCopy), kChunk);
        CopyReversed<T, Samples>(r, reinterpret_cast<const T*>(leftCopy), kChunk);
    }
    T* a = row + static_cast<size_t>(left) * Samples;
    T* b = row + static_cast<size_t>(right - 1) * Samples;
    for (; a < b; a += Samples, b -= Samples) SwapPixel<T, Samples>(a, b);
}

// Exchanges two distinct rows of `bytes` bytes through a small buffer.
inline void SwapRows(void* a, void* b, size_t bytes) {
    alignas(16) uint8_t temp[4096];
    auto* p = static_cast<uint8_t*>(a);
    auto* q = static_cast<uint8_t*>(b);
    for (size_t done = 0; done < bytes; done += sizeof temp) {
        const size_t n = bytes - done < sizeof temp ? bytes - done : sizeof temp;
        std::memcpy(temp, p + done, n);
        std::memcpy(p + done, q + done, n);
        std::memcpy(q + done, temp, n);
    }
}

// Calls body(std::integral_constant<int, N>) with N the sample count 1 to 4, so
// the pixel loops see a constant; false (and no call) for any other count.
template <typename Body>
inline bool WithSamples(int samples, Body&& body) {
    switch (samples) {
        case 1:
            body(std::integral_constant<int, 1>{});
            return true;
        case 2:
            body(std::integral_constant<int, 2>{});
            return true;
        case 3:
            body(std::integral_constant<int, 3>{});
            return true;
        case 4:
            body(std::integral_constant<int, 4>{});
            return true;
    }
    return false;
}

}  // namespace pixel_ops
}  // namespace vandrel
