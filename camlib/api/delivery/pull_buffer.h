#pragma once
// The copy-out of a queued frame into the caller's buffer: the bit-depth
// conversions from the pipeline's output format and the row-pitch rules.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

// Output formats of the pipeline's RGB option.
enum OutputRgb : uint32_t {
    kRgb24 = 0,
    kRgb48 = 1,
    kRgb32 = 2,
    kGrey8 = 3,
    kGrey16 = 4,
    kRgb64 = 5,
};

// The output format whose pixels have `bits` (24 for an unknown count).
uint32_t RgbOfOutputBits(uint32_t bits);

// Whether `bits` can be pulled from output format `rgb`: 0 (the output's own
// depth), 8/24/32 from the 8-bit formats, 16/48/64 from the 16-bit ones.
// 0x80070057 otherwise (logged with the tag "CheckBits").
HRESULT CheckBits(int32_t bits, uint32_t rgb);

// A queued frame as the copy-out reads it. Processed frames have rows padded
// to 4 bytes in output format `rgb`; raw frames have tight rows of
// `rawBytesPerPixel` bytes per pixel.
struct PulledFrame {
    const uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool raw = false;
    uint32_t rgb = kRgb24;
    uint32_t rawBytesPerPixel = 1;
};

// Copies `frame` into `destination` at `bits` per pixel (0: the output's own
// depth) with rows of `rowPitch` bytes: 0 the default length, -1 tight rows,
// else at least the tight length (0x8007000E when shorter). Bits must have
// passed CheckBits for processed frames.
HRESULT CopyPulledFrame(const PulledFrame& frame, void* destination, int32_t bits,
                        int32_t rowPitch);

}  // namespace vandrel
