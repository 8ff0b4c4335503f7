#pragma once
// What the vector form of the homogeneity method's refinement needs of one
// row: plain data only, so that no inline function is shared between
// translation units built with different instruction flags.
#include <cstdint>

namespace vandrel {

// The refinement of interior row y, columns 2 .. width - 3, in place on `mid`
// (output row y) with `above` (row y - 1, already refined) and `below` (row
// y + 1): the results of the plain pass. Pixels of `channels` (3 or 4)
// samples, limited to 0 .. max. The processor must have AVX2.
void RefineRowUshortAvx2(const uint16_t* above, uint16_t* mid, const uint16_t* below, int width,
                         int channels, int max);
void RefineRowByteAvx2(const uint8_t* above, uint8_t* mid, const uint8_t* below, int width,
                       int channels, int max);

}  // namespace vandrel
