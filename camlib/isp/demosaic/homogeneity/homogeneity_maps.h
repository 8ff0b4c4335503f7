#pragma once
// The homogeneity measure of the homogeneity-directed demosaic: per pixel a luma
// and a chroma limit from the nearer neighbours of both candidates, then per
// candidate the count of the four neighbours that lie within both limits.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// Luma/chroma images: luma, chroma-blue, chroma-red in channels 0..2 of
// `channels`-sample pixels, rows of width x channels samples, row y in row y.
// Maps: width x height entries, index y x width + x. Only interior pixels
// (2 <= x <= width - 3, 2 <= y <= height - 3) are written; the images are read
// one pixel further out.
//
// Luma limit = min(max |Yh(x -+ 1, y) - Yh|, max |Yv(x, y -+ 1) - Yv|); chroma
// limit = floor(sqrt(min(max dCh(x -+ 1, y), max dCv(x, y -+ 1)))) with dC the
// squared chroma distance to the pixel.
void HomogeneityLimitsUshort(const uint16_t* yccH, const uint16_t* yccV, int width, int height,
                             uint16_t* lumaLimits, uint32_t* chromaLimits, int channels);
void HomogeneityLimitsByte(const uint8_t* yccH, const uint8_t* yccV, int width, int height,
                           uint8_t* lumaLimits, uint32_t* chromaLimits, int channels);

// Sets both count maps to 0 over all width x height entries, then counts at each
// interior pixel, for each candidate on its own, the neighbours below, right,
// left and above whose luma differs by at most the luma limit and whose squared
// chroma distance is at most the squared chroma limit (0 to 4).
void CountHomogeneityUshort(const uint16_t* yccH, const uint16_t* yccV, const uint16_t* lumaLimits,
                            const uint32_t* chromaLimits, int width, int height, uint8_t* countsH,
                            uint8_t* countsV, int channels);
void CountHomogeneityByte(const uint8_t* yccH, const uint8_t* yccV, const uint8_t* lumaLimits,
                          const uint32_t* chromaLimits, int width, int height, uint8_t* countsH,
                          uint8_t* countsV, int channels);

// Both steps at once, without the limit maps: the counts CountHomogeneity*
// gives after HomogeneityLimits*. Each pixel's distances to its four
// neighbours serve its limits and its counts alike.
void MeasureHomogeneityUshort(const uint16_t* yccH, const uint16_t* yccV, int width, int height,
                              uint8_t* countsH, uint8_t* countsV, int channels);
void MeasureHomogeneityByte(const uint8_t* yccH, const uint8_t* yccV, int width, int height,
                            uint8_t* countsH, uint8_t* countsV, int channels);

// The same counts with the tier named: Plain, or Avx2 (which the processor must
// have), whose 256-bit form runs on 3-sample pixels of at most 32767 (their
// squared chroma distances fit 32 bits), after the 512-bit form where the
// processor has it (g_simdAvx512Vbmi); other images take the plain form.
void MeasureHomogeneityUshortTier(SimdTier tier, const uint16_t* yccH, const uint16_t* yccV,
                                  int width, int height, uint8_t* countsH, uint8_t* countsV,
                                  int channels, int maxSample);
void MeasureHomogeneityByteTier(SimdTier tier, const uint8_t* yccH, const uint8_t* yccV, int width,
                                int height, uint8_t* countsH, uint8_t* countsV, int channels);

// Rows yBegin .. yEnd - 1 of both maps only: their entries set to 0, then the
// interior ones counted. Bands of a frame may run side by side once the
// luma/chroma images are complete. Images and maps hold image row y in their
// row y - firstRow (a window of rows; 0 for whole images).
void MeasureHomogeneityUshortTierRows(SimdTier tier, const uint16_t* yccH, const uint16_t* yccV,
                                      int width, int height, uint8_t* countsH, uint8_t* countsV,
                                      int channels, int maxSample, int yBegin, int yEnd,
                                      int firstRow = 0);
void MeasureHomogeneityByteTierRows(SimdTier tier, const uint8_t* yccH, const uint8_t* yccV,
                                    int width, int height, uint8_t* countsH, uint8_t* countsV,
                                    int channels, int yBegin, int yEnd, int firstRow = 0);

// The 256-bit forms on one interior row of 3-sample pixels (rowH, rowV at image
// row y, `pitch` samples a row) in whole steps of 8 pixels from column xBegin
// (2, or where a wider form stopped); returns the first column it left for the
// plain code.
int MeasureHomogeneityRowUshortAvx2(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV, int xBegin = 2);
int MeasureHomogeneityRowByteAvx2(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                  int width, uint8_t* outH, uint8_t* outV, int xBegin = 2);
// The 512-bit forms in whole steps of 16 pixels from column 2 (the processor
// must have AVX-512 F, BW and VBMI); the same counts.
int MeasureHomogeneityRowUshortAvx512(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                      int width, uint8_t* outH, uint8_t* outV);
int MeasureHomogeneityRowByteAvx512(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV);

}  // namespace vandrel
