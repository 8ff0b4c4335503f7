#pragma once
// RAW12PACK frames (two 12-bit pixels in three bytes) unpacked in place to
// 16-bit samples.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"
#include "vandrelcam.h"

namespace vandrel {

// The packed frame occupies width x height x 3 / 2 bytes rounded up to a multiple
// of 16, then `extraLength` extra bytes; `bufferSize` is the buffer's capacity.
// The extra bytes move first to width x height x 2 (behind the unpacked frame),
// then every three bytes B0 B1 B2 become B0 | (B1 & 0x0F) << 8 and
// (B1 >> 4) | B2 << 4. E_INVALIDARG, with nothing moved, for an odd or empty size
// or a buffer too small for the packed or the unpacked frame with its extra bytes.
// With the SIMD switch on, 16-byte vectors (SSSE3) give the same samples.
HRESULT UnpackRaw12(uint8_t* buffer, size_t bufferSize, size_t extraLength, int32_t width,
                    int32_t height, bool simdEnabled);
HRESULT UnpackRaw12Tier(SimdTier tier, uint8_t* buffer, size_t bufferSize, size_t extraLength,
                        int32_t width, int32_t height);

// Internal: unpacks the last whole groups of four pairs of a row with vectors;
// returns the count of leading pairs left to do.
size_t UnpackRowTailSsse3(const uint8_t* packed, uint8_t* out, size_t pairs);

// Bytes the buffer needs to be unpacked in place.
size_t UnpackRaw12BufferBytes(int32_t width, int32_t height, size_t extraLength);

}  // namespace vandrel
