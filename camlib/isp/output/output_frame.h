#pragma once
// The output stage: the last step of the software pipeline. In place on the
// caller's output frames: mirror, pseudo colour, negative, then one turn.
#include <cstdint>

#include "isp/output/rotate_buffer.h"

namespace vandrel {

// pipeFlags bits the stage reads.
enum OutputPipeFlags : uint32_t {
    kPipeNegative = 0x01,
    kPipeRotate90 = 0x08,
    kPipeRotate180 = 0x10,
    kPipeRotate270 = 0x20,
};

// The pseudo-colour step between mirror and negative. The palettes belong to the
// pipeline, which supplies the step; a null function skips that sample width.
struct PseudoColourStep {
    const void* context = nullptr;
    void (*applyByte)(const void* context, uint8_t* data, int width, int height, int samples,
                      bool mono) = nullptr;
    void (*applyUshort)(const void* context, uint16_t* data, int width, int height, int samples,
                        bool mono) = nullptr;
};

// The pipeline fields the stage reads.
struct OutputStageParams {
    uint32_t outputFormat = 0;    // 0..5, see output_format.h
    uint8_t channels = 3;         // samples per output pixel
    uint8_t bitDepth = 8;         // significant bits of 16-bit samples
    uint8_t mirrorDirection = 0;  // mirror bits, see mirror.h
    uint32_t pipeFlags = 0;       // negative and rotation bits
    bool pseudoActive = false;    // pseudo-colour palettes valid
    bool simdEnabled = false;
    uint32_t modelMaxWidth = 0;  // the model's largest frame, for the turn scratch
    uint32_t modelMaxHeight = 0;
    PseudoColourStep pseudoColour;
};

// 16-bit pipeline. 16-bit formats (1, 4, 5): `out16` is the frame and the only one
// processed, nothing happens when it is null, `out8` is ignored. 8-bit formats
// (0, 2, 3): `out8` is the frame from ShiftToByte and `out16` an optional copy of
// the working data; each present one is processed, the 8-bit one first.
// 8-bit pipeline (OutputFrameByte): each of the two that is present is processed.
// After a quarter turn the frames are height pixels wide and width rows high; the
// buffers must hold that (OutputFrameBytes with quarterTurn). False when a
// quarter turn was skipped because its scratch could not be allocated.
bool OutputFrameUshort(const OutputStageParams& params, RotateBuffer& rotateBuffer, uint8_t* out8,
                       uint16_t* out16, int width, int height, bool mono);
bool OutputFrameByte(const OutputStageParams& params, RotateBuffer& rotateBuffer, uint8_t* out8,
                     uint16_t* out16, int width, int height, bool mono);

}  // namespace vandrel
