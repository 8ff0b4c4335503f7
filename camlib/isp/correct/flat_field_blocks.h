#pragma once
// Vector bodies of the flat-field correction, one per instruction set. Each
// processes every sample (vector blocks, then the plain rule for the rest);
// call only when the processor has the instructions.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// Plain rule for one stretch of samples.
void ApplyFfcPlainUshort(size_t count, uint16_t* frame, const uint32_t* gain, uint32_t maximum);
void ApplyFfcPlainByte(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum);

void ApplyFfcBlocksUshortAvx2(size_t count, uint16_t* frame, const uint32_t* gain,
                              uint32_t maximum);
void ApplyFfcBlocksByteAvx2(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum);
void ApplyFfcBlocksUshortSse41(size_t count, uint16_t* frame, const uint32_t* gain,
                               uint32_t maximum);
void ApplyFfcBlocksByteSse41(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum);

}  // namespace vandrel
