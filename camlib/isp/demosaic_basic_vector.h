#pragma once
// Vector forms of the basic demosaic's interior (internal to demosaic_basic.cpp).
// Call each only when its instructions are available.
#include <cstddef>
#include <cstdint>

namespace vandrel {

void DemosaicInteriorUshortAvx2(const uint8_t* map, int width, int height, const uint16_t* raw,
                                uint16_t* out, int channels, size_t pitch, bool upsideDown);
void DemosaicInteriorByteAvx2(const uint8_t* map, int width, int height, const uint8_t* raw,
                              uint8_t* out, int channels, size_t pitch, bool upsideDown);
void DemosaicInteriorUshortSsse3(const uint8_t* map, int width, int height, const uint16_t* raw,
                                 uint16_t* out, int channels, size_t pitch, bool upsideDown);
void DemosaicInteriorByteSsse3(const uint8_t* map, int width, int height, const uint8_t* raw,
                               uint8_t* out, int channels, size_t pitch, bool upsideDown);

}  // namespace vandrel
