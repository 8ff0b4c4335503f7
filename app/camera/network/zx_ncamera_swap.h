#pragma once
// Network frames arrive as BGR; the live view, snapshots and engines take
// RGB. Swaps the first and third byte of every pixel in place, row by row,
// leaving each row's padding up to the 4-byte multiple alone.
#include <cstdint>

namespace ncam {

void swapRedBlue(uint8_t* frame, int width, int height);
// The plain form, that the fast one must match.
void swapRedBlueScalar(uint8_t* frame, int width, int height);

}  // namespace ncam
