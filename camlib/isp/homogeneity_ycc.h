#pragma once
// Luma and chroma (ITU-R BT.601, scaled to the data's range) of the candidate
// images of the homogeneity-directed demosaic.
#include <cstdint>

namespace vandrel {

// With k = (2^depth - 1) / 255 (integer division), in double precision:
//   luma        = 65.481/255 R + 128.553/255 G + 24.966/255 B + 16 k
//   chroma-blue = -37.797/255 R - 74.203/255 G + 112/255 B + 128 k
//   chroma-red  = 112/255 R - 93.786/255 G - 18.214/255 B + 128 k
// each limited to 0 .. 2^depth - 1 and truncated toward zero. The offsets keep
// chroma above zero, so the homogeneity test sees colour as well as brightness.
void RgbToYccUshort(uint16_t red, uint16_t green, uint16_t blue, uint16_t* luma,
                    uint16_t* chromaBlue, uint16_t* chromaRed, int depth);
void RgbToYccByte(uint8_t red, uint8_t green, uint8_t blue, uint8_t* luma, uint8_t* chromaBlue,
                  uint8_t* chromaRed, int depth);

}  // namespace vandrel
