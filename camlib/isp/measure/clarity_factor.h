#pragma once
// The clarity (focus) factor of a window of an image: the variance of the
// luma over the window. A sharper image gives a larger value.
#include <cstdint>

namespace vandrel {

constexpr double kClarityRejected = -1.0;

// The image's rows are padded to 4 bytes (16-bit rows to an even sample
// count) and read from the start of the buffer, no flip. Pixels of 3 or 4
// samples are taken as blue, green, red in samples 0, 1, 2. -1.0 for a null
// image, a window narrower or lower than 2, a window reaching past the image,
// or samples per pixel other than 1, 3 and 4. With simdEnabled grey bytes are
// summed with AVX2 when the processor has it (the sums are exact either way;
// 16-bit data has no vector form).
double CalcClarityFactorUshort(const uint16_t* image, uint32_t samplesPerPixel, uint32_t width,
                               uint32_t height, uint32_t x, uint32_t y, uint32_t windowWidth,
                               uint32_t windowHeight, bool simdEnabled);
double CalcClarityFactorByte(const uint8_t* image, uint32_t samplesPerPixel, uint32_t width,
                             uint32_t height, uint32_t x, uint32_t y, uint32_t windowWidth,
                             uint32_t windowHeight, bool simdEnabled);

// Chooses the member by bits per pixel: 8 and 16 one sample; 24 and 32 bytes
// of 3 and 4 samples; 30, 33, 36, 42 and 48 16-bit words of 3 samples; 64
// words of 4 samples. Any other value gives -1.0.
double CalcClarityFactor(const void* image, int32_t bitsPerPixel, uint32_t width, uint32_t height,
                         uint32_t x, uint32_t y, uint32_t windowWidth, uint32_t windowHeight,
                         bool simdEnabled);

}  // namespace vandrel
