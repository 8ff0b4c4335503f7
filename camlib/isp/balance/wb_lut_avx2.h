#pragma once
// Internal to the white-balance pass: the vector form of one 8-bit row.
#include <cstdint>

namespace vandrel {
namespace wb_lut {

// Looks up the row's samples from x = 0 on, even columns in evenTable and odd
// ones in oddTable, 64 at a time; returns how many it did (a multiple of 64),
// the rest is the caller's.
int ApplyRowAvx2(const uint8_t* evenTable, const uint8_t* oddTable, uint8_t* row, int width);

}  // namespace wb_lut
}  // namespace vandrel
