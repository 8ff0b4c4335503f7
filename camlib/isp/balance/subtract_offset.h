#pragma once
// Taking one offset (the black-balance level of monochrome frames) off every
// sample: v - c when v > c, else 0.
#include <cstdint>

namespace vandrel {

// The plain rule, or the AVX2 forms when simdEnabled and the processor has AVX2.
void SubtractOffsetUshort(uint32_t width, uint32_t height, uint16_t* frame, uint16_t offset,
                          bool simdEnabled);
void SubtractOffsetByte(uint32_t width, uint32_t height, uint8_t* frame, uint8_t offset,
                        bool simdEnabled);

// AVX2 forms: the unaligned head and tail by the plain rule, the aligned middle
// by saturating subtraction. Call only when the processor has AVX2.
void SubtractOffsetUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, uint16_t offset);
void SubtractOffsetByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, uint8_t offset);

}  // namespace vandrel
