#pragma once
// Dynamic defect (hot pixel) suppression of the demosaiced image: a sample
// much brighter than the mean of its four direct neighbours is replaced.
#include <cstdint>

namespace vandrel {

// frame: height rows of c samples per pixel (1, 3 or 4), padded to 4 bytes.
// t1: threshold in tenths of the neighbour mean (acts only above 10);
// t2: replacement level in percent of that mean (0 switches the stage off).
// Interior pixels are visited in raster order in place, so each pixel is
// tested against already corrected upper and left neighbours. simdEnabled (the
// pipeline's switch) lets the AVX2 scan run where the processor has it; it
// gives exactly the plain result.
void DynamicDefectUshort(uint16_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                         bool simdEnabled);
void DynamicDefectByte(uint8_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                       bool simdEnabled);

// Monochrome sensors: the test runs on channel 0 only; a replaced pixel gets
// the replacement in channels 0, 1 and 2 when it has more than one sample.
void DynamicDefectMonoUshort(uint16_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                             bool simdEnabled);
void DynamicDefectMonoByte(uint8_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                           bool simdEnabled);

}  // namespace vandrel
