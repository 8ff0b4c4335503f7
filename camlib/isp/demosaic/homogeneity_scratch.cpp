/*
 * Keeps six work buffers alive between frames, so that repeated requests of one size allocate
 * nothing. Reserve grows them as a set and Release drops them as a set, which lets pixels_ and
 * sampleBytes_ describe all six at once. A caller needs a true result from Reserve before it
 * touches a buffer.
 */
#include "isp/demosaic/homogeneity_scratch.h"

#include <algorithm>
#include <cstring>

namespace vandrel {

HomogeneityScratch::HomogeneityScratch(int maxWidth, int maxHeight, Allocator allocate)
    : maxWidth_(std::max(maxWidth, 0)),
      maxHeight_(std::max(maxHeight, 0)),
      allocate_(allocate ? allocate : &AllocateAligned) {}

void HomogeneityScratch::Release() {
    for (AlignedBuffer* b : {&candidateH_, &candidateV_, &yccH_, &yccV_, &countsH_, &countsV_}) {
        b->reset();
    }
    pixels_ = 0;
    sampleBytes_ = 0;
}

bool HomogeneityScratch::Reserve(int width, int height, int sampleBytes) {
    if (width <= 0 || height <= 0 || (sampleBytes != 1 && sampleBytes != 2)) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // candidateH_ stands for all six, since a failed Reserve leaves none behind. The pixel count
    // decides, not the shape: 200 x 100 fits a 100 x 200 reservation.
    if (candidateH_ && pixels <= pixels_ && sampleBytes <= sampleBytes_) return true;
    // The first allocation covers the model's largest frame too.
    const size_t largest = static_cast<size_t>(maxWidth_) * static_cast<size_t>(maxHeight_);
    const size_t want = std::max({pixels, largest, pixels_});
    const int bytes = std::max(sampleBytes, sampleBytes_);
    // Far beyond any frame: refuse rather than let the sizes overflow.
    if (want > (size_t{1} << 40) / 16) {
        Release();
        return false;
    }
    // want and bytes are worked out before this call because it zeroes the sizes they come from.
    Release();
    const size_t image = want * 3 * bytes;
    struct Need {
        AlignedBuffer* buffer;
        size_t bytes;
    };
    const Need needs[] = {{&candidateH_, image}, {&candidateV_, image}, {&yccH_, image},
                          {&yccV_, image},       {&countsH_, want},     {&countsV_, want}};
    for (const Need& n : needs) {
        *n.buffer = allocate_(n.bytes);
        if (!*n.buffer) {
            Release();
            return false;
        }
        std::memset(n.buffer->get(), 0, n.bytes);
    }
    pixels_ = want;
    sampleBytes_ = bytes;
    return true;
}

}  // namespace vandrel
