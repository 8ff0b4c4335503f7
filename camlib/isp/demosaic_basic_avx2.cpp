// The basic demosaic's interior built with wider instructions: the shared integer
// row code vectorises under these flags and gives the plain result exactly.
#pragma GCC optimize("O3")
#include "isp/demosaic_basic_rows.h"
#include "isp/demosaic_basic_vector.h"

namespace vandrel {

namespace {

template <typename T>
void Interior(const uint8_t* map, int width, int height, const T* raw, T* out, int channels,
              size_t pitch, bool upsideDown) {
    if (channels == 4) {
        demosaic_basic::Interior<T, 4>(map, width, height, raw, out, pitch, upsideDown);
    } else {
        demosaic_basic::Interior<T, 3>(map, width, height, raw, out, pitch, upsideDown);
    }
}

}  // namespace

void DemosaicInteriorUshortAvx2(const uint8_t* map, int width, int height, const uint16_t* raw,
                                uint16_t* out, int channels, size_t pitch, bool upsideDown) {
    Interior(map, width, height, raw, out, channels, pitch, upsideDown);
}

void DemosaicInteriorByteAvx2(const uint8_t* map, int width, int height, const uint8_t* raw,
                              uint8_t* out, int channels, size_t pitch, bool upsideDown) {
    Interior(map, width, height, raw, out, channels, pitch, upsideDown);
}

}  // namespace vandrel
