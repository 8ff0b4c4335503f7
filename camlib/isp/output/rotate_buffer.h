#pragma once
// The scratch frame of the quarter turns, owned by the pipeline and grown only
// when a frame needs more than it holds.
#include <cstddef>
#include <cstdint>

#include "base/aligned_buffer.h"

namespace vandrel {

class RotateBuffer {
  public:
    // Makes room for `bytes`, keeping the present buffer when it is big enough.
    // False when an allocation fails; the buffer is then as it was.
    bool Reserve(size_t bytes);

    uint8_t* data() const { return buffer_.get(); }
    size_t size() const { return size_; }

  private:
    AlignedBuffer buffer_;
    size_t size_ = 0;
};

// The size the pipeline allocates on the first quarter turn: the largest of the
// model's largest frame and the current frame, each in both orientations, with
// padded rows of `samples` samples of `sampleBytes` bytes (1 or 2). Pass 2 whenever
// a 16-bit output may be turned, also in the 8-bit pipeline.
size_t RotateBufferBytes(uint32_t modelWidth, uint32_t modelHeight, uint32_t width, uint32_t height,
                         int samples, int sampleBytes);

// Reserves RotateBufferBytes(...); false when the allocation fails.
bool AllocRotateBuffer(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                       uint32_t width, uint32_t height, int samples, int sampleBytes);

// The pipelines' first allocation: 16-bit rows, or byte rows. The 8-bit pipeline's
// buffer grows at the first quarter turn of a 16-bit output.
bool AllocRotateBufferUshort(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                             uint32_t width, uint32_t height, int samples);
bool AllocRotateBufferByte(RotateBuffer& buffer, uint32_t modelWidth, uint32_t modelHeight,
                           uint32_t width, uint32_t height, int samples);

}  // namespace vandrel
