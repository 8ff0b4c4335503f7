#pragma once
// Vector bodies of the dark-field subtraction. The aligned bodies take frame
// and dark frame both aligned to their vector size and a count that is a
// whole number of vectors.
#include <cstddef>
#include <cstdint>

namespace vandrel {

void ApplyDfcPlainUshort(size_t count, uint16_t* frame, const uint16_t* dark);
void ApplyDfcPlainByte(size_t count, uint8_t* frame, const uint8_t* dark);

// 32-byte vectors; only with AVX2.
void ApplyDfcAlignedUshortAvx2(size_t count, uint16_t* frame, const uint16_t* dark);
void ApplyDfcAlignedByteAvx2(size_t count, uint8_t* frame, const uint8_t* dark);
// 16-byte vectors (SSE2, on every x86-64 processor).
void ApplyDfcAlignedUshortSse2(size_t count, uint16_t* frame, const uint16_t* dark);
void ApplyDfcAlignedByteSse2(size_t count, uint8_t* frame, const uint8_t* dark);

}  // namespace vandrel
