#pragma once
// Small pixel movers shared by the mirror and the turns: a pixel of a fixed
// number of samples moved or swapped as one unit.
#include <algorithm>
#include <cstddef>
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

// Reverses the order of `width` pixels in place.
template <typename T, int Samples>
inline void ReverseRow(T* row, int width) {
    T* left = row;
    T* right = row + static_cast<size_t>(width - 1) * Samples;
    for (int j = 0; j < width / 2; ++j, left += Samples, right -= Samples) {
        SwapPixel<T, Samples>(left, right);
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
