#pragma once
// The black-balance offsets a caller may set: bounded by the depth of the
// data they are subtracted from.
#include <cstdint>

#include "pipeline/pl_owner.h"

namespace vandrel {

// Largest offset allowed, inclusive: the largest sample value, 255 unless
// both the model and the current pixel format have more than 8 bits; then
// 1023, 2047, 4095 or 16383 for 10-, 11-, 12- and 14-bit models, else 65535.
uint32_t BlackBalanceLimit(const PlOwner& owner);

// The checks of the interface operation, then PL_SetBlackBalance: null
// E_POINTER; a monochrome model needs three equal values and every value
// must be within the limit, else E_INVALIDARG.
HRESULT PutBlackBalance(PlOwner& owner, const uint16_t offsets[3]);

}  // namespace vandrel
