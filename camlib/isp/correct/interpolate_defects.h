#pragma once
// Static defect correction of packed two-byte-per-pixel frames (the YUV pixel
// formats): the first byte of each listed pixel from its neighbours.
#include <cstdint>

namespace vandrel {

// A record of the camera's defect table; the defect loading sets the flag
// non-zero only for pixels at least two pixels from every border.
struct DefectRecord {
    int16_t x;
    int16_t y;
    int16_t flag;
};

// For each flagged record, with p = 2 x (y x width + x): odd x takes the mean
// of the pixels above and below ((a + b) >> 1), even x the mean of left,
// right, above and below ((sum) >> 2). Records whose neighbours would fall
// outside a frame of width x height are skipped.
void InterpolateDefects(uint32_t count, const DefectRecord* records, uint32_t width,
                        uint32_t height, uint8_t* frame);

}  // namespace vandrel
