#pragma once
// Unsharp mask of the demosaiced image: blur a copy, add the scaled
// difference between each sample and its blurred value where that difference
// exceeds the threshold.
#include <cstddef>
#include <cstdint>

#include "base/aligned_buffer.h"

namespace vandrel {

// What the stage reads of the pipeline.
struct UsmParams {
    uint32_t strength;      // bits 20..28 of pipeFlags, 0..500; 100 adds the difference once
    int32_t radius;         // 1..10
    uint32_t threshold;     // the 16-bit member uses the low 16 bits, the byte member the low 8
    uint8_t channels;       // samples per pixel: 1, 3 or 4
    uint8_t bitDepth;       // 16-bit member only
    uint32_t outputFormat;  // 3 and 4 (grey) sharpen channel 0 only, the others channels 0..2
    bool simdEnabled;       // the pipeline's SIMD switch
};

// The stage's scratch images (source copy, intermediate, blurred), owned by
// the pipeline and kept from frame to frame. They grow to the largest frame
// asked for; the pipeline may reserve its model's largest frame up front.
class UsmScratch {
  public:
    bool Reserve(size_t bytes);
    uint8_t* source() const { return source_.get(); }
    uint8_t* intermediate() const { return intermediate_.get(); }
    uint8_t* blurred() const { return blurred_.get(); }

  private:
    AlignedBuffer source_;
    AlignedBuffer intermediate_;
    AlignedBuffer blurred_;
    size_t capacity_ = 0;
};

// k from the strength: floor(128 * s / 100).
int UsmFactor(uint32_t strength);

// Rows of the frame are padded to 4 bytes: ((c * width + 1) & ~1) samples in
// the 16-bit member, ((c * width + 3) & ~3) bytes in the byte member. When the
// scratch images cannot be had the frame is left unchanged.
void ApplyUsmUshort(const UsmParams& params, UsmScratch& scratch, uint16_t* frame, int width,
                    int height);
void ApplyUsmByte(const UsmParams& params, UsmScratch& scratch, uint8_t* frame, int width,
                  int height);

// The sharpening pass alone over source copy and blurred image into frame, on
// the first sharpenChannels (3 or 1) channels of each c-sample pixel; other
// channels and row pads are left as they were.
void SharpenPassUshort(const uint16_t* source, const uint16_t* blurred, uint16_t* frame, int width,
                       int height, int c, int sharpenChannels, int bitDepth, int k,
                       uint32_t threshold);
void SharpenPassByte(const uint8_t* source, const uint8_t* blurred, uint8_t* frame, int width,
                     int height, int c, int sharpenChannels, int k, uint32_t threshold);

// The same pass with 256-bit vectors; exactly the plain result. False (and
// nothing done) when the processor has no AVX2 or for a channel layout it does
// not cover (grey form on pixels of more than one sample).
bool ApplyUsmUshortAvx2(const uint16_t* source, const uint16_t* blurred, uint16_t* frame, int width,
                        int height, int c, int sharpenChannels, int bitDepth, int k,
                        uint32_t threshold);
bool ApplyUsmByteAvx2(const uint8_t* source, const uint8_t* blurred, uint8_t* frame, int width,
                      int height, int c, int sharpenChannels, int k, uint32_t threshold);

}  // namespace vandrel
