/*
 * Expands packed 12-bit pairs to 16-bit samples inside one buffer. The sizes are checked first,
 * then the extra bytes move to their final place, and only then are the rows unpacked from last to
 * first, each from its end to its start. On a vector tier the end of a row goes through
 * UnpackRowTailSsse3, and the plain loop finishes the leading pairs it reports back.
 */
#include "isp/output/unpack_raw12.h"

#include <algorithm>
#include <cstring>

namespace vandrel {

namespace {

size_t PackedBytes(int32_t width, int32_t height) {
    return (static_cast<size_t>(width) * height * 3 / 2 + 15) & ~size_t{15};
}

// One row from its last pair to its first. Going backwards, every write lands at or
// behind the bytes still to be read, in this row and in the rows above it.
// Samples are stored as little-endian 16-bit words, whatever the buffer's alignment.
void UnpackPairsBackwards(const uint8_t* packed, uint8_t* out, size_t pairs) {
    for (size_t pair = pairs; pair-- > 0;) {
        const uint8_t* p = packed + 3 * static_cast<size_t>(pair);
        // All three bytes are read before the store, because at pair 0 of row 0 the output starts
        // on these same bytes.
        const uint32_t b0 = p[0], b1 = p[1], b2 = p[2];
        // Bytes 0x34 0x52 0x61 give first = 0x234 and second = 0x615.
        const uint32_t first = b0 | (b1 & 0x0F) << 8;
        const uint32_t second = (b1 >> 4 | b2 << 4) & 0xFFF;
        const uint32_t both = first | second << 16;
        std::memcpy(out + 4 * static_cast<size_t>(pair), &both, 4);
    }
}

}  // namespace

size_t UnpackRaw12BufferBytes(int32_t width, int32_t height, size_t extraLength) {
    if (width <= 0 || height <= 0) return 0;
    const size_t unpacked = static_cast<size_t>(width) * height * 2;
    // The rounding can make the packed size the larger one: 2 x 2 pixels take 16 bytes packed and
    // 8 unpacked.
    return std::max(PackedBytes(width, height), unpacked) + extraLength;
}

HRESULT UnpackRaw12Tier(SimdTier tier, uint8_t* buffer, size_t bufferSize, size_t extraLength,
                        int32_t width, int32_t height) {
    if (!buffer || width <= 0 || height <= 0 || (width & 1)) return E_INVALIDARG;
    const size_t packed = PackedBytes(width, height);
    const size_t unpacked = static_cast<size_t>(width) * height * 2;
    // Testing the frame sizes first keeps the subtraction below from wrapping round.
    if (std::max(packed, unpacked) > bufferSize ||
        extraLength > bufferSize - std::max(packed, unpacked)) {
        return E_INVALIDARG;
    }
    // This must precede the unpacking, whose output can cover the old place of the extra bytes;
    // the two ranges may overlap, hence memmove.
    if (extraLength) std::memmove(buffer + unpacked, buffer + packed, extraLength);
    const size_t packedRow = static_cast<size_t>(width) * 3 / 2;
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* packedData = buffer + packedRow * row;
        uint8_t* out = buffer + static_cast<size_t>(width) * 2 * row;
        size_t pairs = static_cast<size_t>(width) / 2;
        // The AVX2 tier takes the 16-byte form too.
        if (tier != SimdTier::Plain) pairs = UnpackRowTailSsse3(packedData, out, pairs);
        UnpackPairsBackwards(packedData, out, pairs);
    }
    return S_OK;
}

HRESULT UnpackRaw12(uint8_t* buffer, size_t bufferSize, size_t extraLength, int32_t width,
                    int32_t height, bool simdEnabled) {
    return UnpackRaw12Tier(PickSimdTier(simdEnabled, true), buffer, bufferSize, extraLength, width,
                           height);
}

}  // namespace vandrel
