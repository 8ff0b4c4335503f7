#pragma once
// Row pitch of the stage buffers: rows padded to a multiple of 4 bytes, which
// for 16-bit samples means an even number of samples per row.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// Samples per padded row of 8-bit data.
inline size_t RowPitchSamplesByte(uint32_t width, uint32_t samplesPerPixel) {
    return (static_cast<size_t>(width) * samplesPerPixel + 3) / 4 * 4;
}

// Samples per padded row of 16-bit data.
inline size_t RowPitchSamplesUshort(uint32_t width, uint32_t samplesPerPixel) {
    return (static_cast<size_t>(width) * samplesPerPixel + 1) / 2 * 2;
}

}  // namespace vandrel
