#pragma once
// The size of the image every transfer delivers: 24 bits per pixel, rows
// padded to a multiple of 4 bytes.
#include <cstdint>

#include "twain/device/ctwain.h"

namespace vandrel::twain {

constexpr uint32_t kBitsPerPixel = 24;

// ((w × 24 + 31) / 32) × 4 bytes.
constexpr uint64_t RowStride(uint64_t width) {
    return ((width * kBitsPerPixel + 31) >> 3) & ~uint64_t{3};
}

struct ImageGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t stride = 0;
    uint64_t bytes = 0;  // stride × height
};

inline ImageGeometry GeometryOf(ImageSize size) {
    const uint64_t stride = RowStride(size.width);
    return {size.width, size.height, stride, stride * size.height};
}

// The request that copies the whole image into `destination`, which holds
// exactly the image.
inline ImageRequest WholeImageRequest(const ImageGeometry& image, void* destination) {
    ImageRequest request;
    request.rows = image.height;
    request.columns = image.width;
    request.imageBytes = static_cast<uint32_t>(image.bytes);
    request.destination = destination;
    request.capacity = static_cast<uint32_t>(image.bytes);
    return request;
}

// The largest image a transfer can carry: a BMP file's 32-bit size field
// holds its pixels and both headers.
constexpr uint64_t kMaxImageBytes = 0xFFFFFFFFull - 54;

}  // namespace vandrel::twain
