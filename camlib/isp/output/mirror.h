#pragma once
// In-place mirror (left-right) and row flip of a padded image.
#include <cstdint>

namespace vandrel {

// Mirror bits: bit 0 swaps pixel j with pixel width - 1 - j in every row (all
// samples of a pixel move together), bit 1 then flips the rows.
enum MirrorBits : uint8_t {
    kMirrorLeftRight = 0x01,
    kMirrorRows = 0x02,
};

void MirrorUshort(uint8_t mirrorBits, int width, int height, uint16_t* data, int samples);
void MirrorByte(uint8_t mirrorBits, int width, int height, uint8_t* data, int samples);

// Swaps padded row i with row height - 1 - i for i < height / 2; an odd middle
// row stays.
void FlipRowsUshort(int width, int height, uint16_t* data, int samples);
void FlipRowsByte(int width, int height, uint8_t* data, int samples);

}  // namespace vandrel
