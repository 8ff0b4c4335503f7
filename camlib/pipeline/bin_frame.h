#pragma once
// Software binning: every n x n block of a frame's samples becomes one sample,
// in place, for n = 2..8. Raw frames of a colour sensor sum samples of the
// same colour (the binned frame keeps its Bayer order); monochrome raw frames
// and RGB888 frames sum adjacent samples.
#include <cstdint>

namespace vandrel {

enum BinForm : uint8_t {
    kBinSaturatingSum = 0x00,
    kBinPlainSum = 0x40,
    kBinAverage = 0x80,  // so is every value other than 0x00 and 0x40
};

// Size of a binned side: floor(size / n), rounded down to an even number.
uint32_t BinnedSize(uint32_t size, uint32_t factor);

// `data`: width x height pixels, rows unpadded (RAW8 bytes, RGB888 three bytes,
// other raw formats 16-bit samples). Leaves the buffer unchanged for a factor
// outside 2..8 or a format that is not raw or RGB888. The binned frame of
// BinnedSize(width) x BinnedSize(height) pixels is packed from the buffer's
// start; the rest keeps its old contents. `colour`: the sensor has a colour
// filter (ignored for RGB888).
void BinFrame(void* data, uint32_t width, uint32_t height, uint8_t factor, uint8_t form,
              uint8_t pixelFormat, uint8_t colour);

}  // namespace vandrel
