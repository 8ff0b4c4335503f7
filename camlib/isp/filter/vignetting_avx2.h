#pragma once
// AVX2 form of the vignetting of one row; call only when g_simdAvx2 is set. It
// gives exactly the plain result (the same double operations in the same
// order, four pixels at a time).
#include <cstdint>

namespace vandrel {

// px: one row of width pixels of c samples (3 or 4), R at channel rIndex and B
// at channel bIndex (0 and 2, or 2 and 0); dist: the row's distances; factor:
// the factor table of last + 1 entries. Returns the number of pixels done (a
// multiple of four); the caller does the rest.
int VignetRowAvx2(uint16_t* px, int c, bool bgr, const int32_t* dist, int width,
                  const double* factor, int last, int maxValue);
int VignetRowAvx2(uint8_t* px, int c, bool bgr, const int32_t* dist, int width,
                  const double* factor, int last, int maxValue);

}  // namespace vandrel
