// The basic demosaic's interior on 32-byte vectors.
#include "isp/demosaic/basic/demosaic_basic_simd.h"
#include "isp/demosaic/basic/demosaic_basic_vector.h"

namespace vandrel {

// Takes 16 columns a step; below width 19 no whole vector fits and the portable row code does
// everything.
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorUshortAvx2, uint16_t) {
    demosaic_simd::Interior<demosaic_simd::Avx<uint16_t>>(map, width, height, raw, rowBase, rowStep,
                                                          channels, yBegin, yEnd);
}

// Takes 32 columns a step, so the vector loop first runs at width 35.
VANDREL_DEMOSAIC_INTERIOR(DemosaicInteriorByteAvx2, uint8_t) {
    demosaic_simd::Interior<demosaic_simd::Avx<uint8_t>>(map, width, height, raw, rowBase, rowStep,
                                                         channels, yBegin, yEnd);
}

}  // namespace vandrel
