#pragma once
// Black-balance subtraction on raw Bayer data, before the white balance.
#include <cstdint>

namespace vandrel {

// offset: R, G, B. siteColour as for the white-balance tables (0 red, 1 green,
// 2 blue at index (x & 1) * 2 + (y & 1)). Each sample becomes sample - offset,
// or 0 where it does not exceed its offset. The 8-bit pipeline passes the low
// byte of each of its 16-bit offsets.
void ApplyBlackBalanceUshort(const uint8_t siteColour[4], const uint16_t offset[3], int width,
                             int height, uint16_t* raw);
void ApplyBlackBalanceByte(const uint8_t siteColour[4], const uint8_t offset[3], int width,
                           int height, uint8_t* raw);

}  // namespace vandrel
