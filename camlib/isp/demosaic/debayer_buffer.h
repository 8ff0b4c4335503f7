#pragma once
// The stateless conversion of a caller's buffer (Bayer raw, YUY2 or monochrome)
// into an 8-bit or 16-bit image of 3 or 4 channels; needs no camera.
#include <cstdint>

namespace vandrel {

constexpr uint32_t kFourCcYuy2 = 0x32595559;      // "YUY2"
constexpr uint32_t kFourCcYuyv = 0x56595559;      // "YUYV"
constexpr uint32_t kFourCcMonoText = 0x4F4E4F4D;  // "MONO"

// format: "YUY2"/"YUYV" (each group read as U, Y0, V, Y1; 3 bytes B, G, R per
// pixel, rows top-down and unpadded, whatever the output bits), "MONO"/"YYYY" (grey,
// rows top-down), "RGGB", "BGGR", "GRBG", any other value "GBRG" (B, G, R, rows
// bottom-up, the basic demosaic). Input: bytes for bit depth 8 or less, else 16-bit
// samples. Output bits 24, 32, 48 or 64 (rows padded to 4 bytes for 24 and 48).
// Unsupported combinations and frames too small for the demosaic leave the output
// untouched. The fourth sample of 32- and 64-bit pixels is 0.
void DeBayerBuffer(uint32_t format, int32_t width, int32_t height, const void* input, void* output,
                   uint8_t bitDepth, uint8_t outputBits, bool simdEnabled);

}  // namespace vandrel
