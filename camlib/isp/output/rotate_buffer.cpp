/*
 * Sizes and grows the scratch memory for quarter turns. The Alloc functions compute a byte count
 * with RotateBufferBytes and pass it to Reserve, which allocates only when the present buffer is
 * too small.
 */
#include "isp/output/rotate_buffer.h"

#include <algorithm>

#include "isp/frame_pitch.h"

namespace vandrel {

bool RotateBuffer::Reserve(size_t bytes) {
    if (buffer_ && size_ >= bytes) return true;
    // The new block is obtained before the old one is given up, so a failure changes nothing. The
    // old contents are not carried over.
    AlignedBuffer grown = AllocateAligned(bytes);
    if (!grown) return false;
    buffer_ = std::move(grown);
    size_ = bytes;
    return true;
}

size_t RotateBufferBytes(uint32_t modelWidth, uint32_t modelHeight, uint32_t width, uint32_t height,
                         int samples, int sampleBytes) {
    auto rowBytes = [&](size_t w) {
        return sampleBytes == 1 ? BytePitch(w, samples) : UshortPitch(w, samples) * 2;
    };
    // Including the model's largest frame means later frames within that size, with the same
    // sample layout, need no further allocation.
    return std::max({rowBytes(modelWidth) * modelHeight, rowBytes(modelHeight) * modelWidth,
                     rowBytes(width) * height, rowBytes(height) * width});
}

bool AllocRotateBuffer(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                       uint32_t width, uint32_t height, int samples, int sampleBytes) {
    return buffer.Reserve(
        RotateBufferBytes(modelWidth, modelHeight, width, height, samples, sampleBytes));
}

bool AllocRotateBufferUshort(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                             uint32_t width, uint32_t height, int samples) {
    return AllocRotateBuffer(buffer, modelWidth, modelHeight, width, height, samples, 2);
}

bool AllocRotateBufferByte(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                           uint32_t width, uint32_t height, int samples) {
    return AllocRotateBuffer(buffer, modelWidth, modelHeight, width, height, samples, 1);
}

}  // namespace vandrel
