#pragma once
// Rows of bytes through one 256-entry table, with a vector form.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// p[i] = table[p[i]] for i < count. With `skipFourth` the run is whole 4-byte
// pixels (starting at a pixel) and every fourth byte is left as it is. With
// `simdEnabled` (the pipeline's switch) and AVX2 the widest vector form the
// processor has runs; same result.
void MapBytes(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth, bool simdEnabled);

namespace byte_lut {
// The AVX2 form; call only after the processor check.
void MapBytesAvx2(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth);
// The AVX-512 form (with the byte permutes); call only after the processor check.
void MapBytesAvx512(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth);
// The AVX-512 form where the processor has it, else the AVX2 form; call only
// after the AVX2 check.
void MapBytesVector(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth);
}  // namespace byte_lut

}  // namespace vandrel
