#pragma once
// Flat-field correction: a Q12 gain per pixel (4096 = x1), learned from summed
// frames of an evenly lit field, that lifts every pixel to the mean of its
// colour channel.
#include <cstdint>
#include <vector>

namespace vandrel {

constexpr uint32_t kFfcUnity = 4096;

// 4096 x channel sum / ((pixel sum, or 1 for 0) x channel count), truncated,
// at most (2^32 - 1) >> bitDepth so that any sample times the gain fits 32 bits.
uint32_t CalcFfcGain(uint8_t bitDepth, uint32_t pixelSum, double channelSum, double channelCount);

// Builds the gain table (resized to width x height) from the sum buffer of the
// capture: one sum per pixel over the captured frames. False, with the table
// untouched, when a channel's sum is not above 0 (a black capture).
bool CalcFfcRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                uint8_t bitDepth, std::vector<uint32_t>& gainTable);

// Each sample v becomes min((v x gain) >> 12, maximum) with the product in
// unsigned 32 bits; the maximum is 2^bitDepth - 1 (Ushort) or
// 255 >> (8 - bitDepth) (Byte). With simdEnabled the vector forms run when
// the processor has them.
void ApplyFfcUshort(uint32_t width, uint32_t height, uint16_t* frame, uint8_t bitDepth,
                    const uint32_t* gain, bool simdEnabled);
void ApplyFfcByte(uint32_t width, uint32_t height, uint8_t* frame, uint8_t bitDepth,
                  const uint32_t* gain, bool simdEnabled);

// Vector forms: 32-byte blocks with AVX2, else 16-byte blocks with SSE4.1, the
// rest by the plain rule; the same result as the plain form. False, with the
// frame untouched, when the processor has neither.
bool ApplyFfcUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, uint8_t bitDepth,
                        const uint32_t* gain);
bool ApplyFfcByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, uint8_t bitDepth,
                      const uint32_t* gain);

}  // namespace vandrel
