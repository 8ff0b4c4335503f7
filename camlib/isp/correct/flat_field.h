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
// The same into width x height gains the caller holds.
bool CalcFfcRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                uint8_t bitDepth, uint32_t* gains);

// Gains of a monochrome capture: S the sum of all width x height sums, P the
// pixel count, each gain CalcFfcGain(bitDepth, sum, S, P). False, with the
// gains untouched, when S is not above 0 (an all-black capture).
bool BuildFfcMono(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                  uint32_t* gains);

// Gains of three-channel 8-bit frames, one plane per colour.
struct FlatFieldPlanes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> red, green, blue;
};

// From unpadded sums of three per pixel in the working buffer's channel order
// (red at position 0 and blue at 2; the reverse in the Bgr twin): T_c the sum
// of channel c over all pixels, m the pixel count, each gain
// CalcFfcGain(bitDepth, sum, T_c, m). False, with the planes untouched, when
// a channel's T_c is not above 0.
bool CalcFfcRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                FlatFieldPlanes& planes);
bool CalcFfcRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                   FlatFieldPlanes& planes);

// Three-channel working buffer (rows padded to 4 bytes, `channels` samples per
// pixel, a fourth untouched): each colour sample times its plane's gain; a
// product above 0xFFFFF gives 255, else the product >> 12. Nothing when the
// planes are of another size or the buffer has fewer than three channels.
void ApplyFfcRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                     const FlatFieldPlanes& planes);
void ApplyFfcRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                        const FlatFieldPlanes& planes);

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
