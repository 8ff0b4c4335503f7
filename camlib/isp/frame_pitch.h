#pragma once
// Padded row lengths of the working and output images: every row is padded to a
// multiple of 4 bytes, so 16-bit rows hold an even number of samples.
#include <cstddef>

namespace vandrel {

// Bytes per row of an 8-bit image of `samples` samples per pixel.
constexpr size_t BytePitch(size_t width, size_t samples) {
    return ((width * samples * 8 + 31) & ~size_t{31}) >> 3;
}

// Samples (not bytes) per row of a 16-bit image of `samples` samples per pixel.
constexpr size_t UshortPitch(size_t width, size_t samples) {
    return ((width * samples * 16 + 31) >> 4) & ~size_t{1};
}

}  // namespace vandrel
