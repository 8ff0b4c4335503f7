#pragma once
// Vector forms of the basic demosaic's interior (internal to demosaic_basic.cpp).
// Call each only when its instructions are available. Input row y goes to
// rowBase + (y - yBegin) * rowStep; rows yBegin .. yEnd - 1 of the interior are done.
#include <cstddef>
#include <cstdint>

namespace vandrel {

#define VANDREL_DEMOSAIC_INTERIOR(name, T)                                         \
    void name(const uint8_t* map, int width, int height, const T* raw, T* rowBase, \
              ptrdiff_t rowStep, int channels, int yBegin, int yEnd)

VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorUshortAvx2, uint16_t);
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorByteAvx2, uint8_t);
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorUshortSsse3, uint16_t);
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorByteSsse3, uint8_t);

}  // namespace vandrel
