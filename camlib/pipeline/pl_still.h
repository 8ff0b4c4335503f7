#pragma once
// The still-frame path: one frame grabbed on the caller's thread and run
// through the live pipeline's stages into the caller's buffer.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pipeline/pl_owner.h"
#include "vandrelcam.h"

namespace vandrel {

struct PlbStillResult {
    int32_t result = 0;                      // 1 done, 0 stopped before a frame came, < 0 an error
    uint8_t pixelFormat = kPixelFormatNone;  // the owner's format once the raw buffer exists
    OrvixcamFrameInfo info{};
};

// Grabs one frame of the still resolution `resolution` and, by
// `outputBits`: 0 copies the raw frame into `output`; 8, 16, 24, 32, 48 or 64
// process it into grey 8, grey 16, RGB24, RGB32, RGB48 or RGB64 there, rows
// padded to 4 bytes (OutputFrameBytes; with a quarter turn, the room for
// both orientations). `rawCopy` (optional) receives the raw frame after the
// static defect correction. E_INVALIDARG for other bits, an unknown
// resolution or a frame larger than the raw buffer; -1 when the buffers
// cannot be had.
PlbStillResult PlbStillFrame(PlOwner& owner, void* output, void* rawCopy, uint8_t outputBits,
                             const std::atomic<uint8_t>* stillRunning, uint32_t resolution);

// The stages a still passes in order, by name, for tests and logs.
size_t StillStageNames(const char* const** names);

}  // namespace vandrel
