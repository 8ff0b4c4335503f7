#pragma once
// The curve stage: the first three samples of every pixel through a curve.
#include <cstdint>

namespace vandrel {

// `curve` has 2^bitDepth entries; samples above 2^bitDepth - 1 read the last
// entry. Rows are padded to an even number of samples.
void ApplyCurveUshort(const uint16_t* curve, uint8_t bitDepth, uint32_t width, uint32_t rows,
                      uint16_t* buffer, uint32_t samplesPerPixel);

// `curve` has 256 entries. Rows are padded to a multiple of 4 bytes.
// `simdEnabled` (the pipeline's switch) allows the AVX2 form, same result.
void ApplyCurveByte(const uint8_t* curve, uint32_t width, uint32_t rows, uint8_t* buffer,
                    uint32_t samplesPerPixel, bool simdEnabled = false);

}  // namespace vandrel
