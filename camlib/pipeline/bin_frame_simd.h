#pragma once
// Vector helpers of the binning routines; call only when the processor has
// the instructions (base/simd_switches.h).
#include <cstdint>

namespace vandrel {

// One halving step of RGB 16-bit lanes (three a pixel) in place over whole
// blocks of 16 input pixels; returns the input lanes done, a multiple of 48.
// The caller finishes the rest. Needs SSSE3.
uint32_t HalveRgbSsse3(uint16_t* acc, uint32_t len);

// RGB888 n = 2 with adjacent blocks, in whole blocks of 8 output pixels:
// rows 2y and 2y + 1 of the input into output row y, finished by the form
// byte (0x00 saturating, 0x40 plain, else average); returns the pixels done.
// Each block's inputs are read before its outputs are stored, so `out` may be
// the frame itself. Needs SSSE3.
uint32_t BinRgb2Ssse3(const uint8_t* row0, const uint8_t* row1, uint32_t outPixels, uint8_t form,
                      uint8_t* out);

// RAW8 n = 2 in whole blocks of 16 output samples: adjacent blocks from rows
// 2y, 2y + 1, or same-colour blocks from the two rows of that colour (the
// caller passes them); returns the samples done. In place as above.
uint32_t BinRaw8x2Ssse3(const uint8_t* row0, const uint8_t* row1, uint32_t outSamples, uint8_t form,
                        bool sameColour, uint8_t* out);

}  // namespace vandrel
