// The basic demosaic's interior on 16-byte vectors.
#include "isp/demosaic/basic/demosaic_basic_simd.h"
#include "isp/demosaic/basic/demosaic_basic_vector.h"

namespace vandrel {

// The macro supplies the whole parameter list, so the names the body uses, such as map and
// rowStep, are declared in demosaic_basic_vector.h.
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorUshortSsse3, uint16_t) {
    demosaic_simd::Interior<demosaic_simd::Sse<uint16_t>>(map, width, height, raw, rowBase, rowStep,
                                                          channels, yBegin, yEnd);
}

// Here rowStep counts bytes; in the form above it counts 16-bit samples.
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorByteSsse3, uint8_t) {
    demosaic_simd::Interior<demosaic_simd::Sse<uint8_t>>(map, width, height, raw, rowBase, rowStep,
                                                         channels, yBegin, yEnd);
}

}  // namespace vandrel
